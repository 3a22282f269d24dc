/*
 * Bundled by the native tests and injected into the shell's page: runs the
 * engine case tables inside WebKitGTK and reports the result on the console.
 */
import { engineCaseFailures } from './engineCases';

const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
console.log(`ORVANE-TEST ${JSON.stringify({ probe: 'date-tables', zone, failures: engineCaseFailures(zone) })}`);
