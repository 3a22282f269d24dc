/** REST base address, fixed at build time from config/build.json. */
declare const __API_BASE__: string;
