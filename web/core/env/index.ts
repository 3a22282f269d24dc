export { isDesktopShell, isFocusCardWindow, basePathFor, ROUTER_BASE_PATH, signInPathFor, FOCUS_CARD_LABEL } from './environment';
export { tokenStore, mirrorStoredToken, TOKEN_KEY } from './tokenStore';
export { miniProgramHandoff, isMiniProgramSession, MINI_PROGRAM_SESSION_KEY } from './miniProgram';
