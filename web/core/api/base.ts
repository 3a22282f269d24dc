/**
 * The service's REST base address ("…/api/v1"). Set at build time from
 * config/build.json, the same setting the shell's HTTP scope is built from.
 */
export const API_BASE: string = __API_BASE__;

/** Every request, its body included, gets at most this long. */
export const REQUEST_TIMEOUT_MS = 15000;
