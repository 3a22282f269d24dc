import table from '../../../config/text_limits.json';

/**
 * The longest text the service takes of each field a form limits, in code points of
 * the trimmed text, by resource and field as the service names them. The service is
 * built from the same file (config/text_limits.json), and the contract test holds it
 * to every entry: the longest text accepted, one more refused.
 */
export const TEXT_LIMITS = table;
