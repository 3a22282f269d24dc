/** REST base address, fixed at build time from config/build.json. */
declare const __API_BASE__: string;

/** AMap JS API key and security code of the routes page's map (config/build.json); empty when not configured. */
declare const __AMAP_KEY__: string;
declare const __AMAP_SECURITY_CODE__: string;
