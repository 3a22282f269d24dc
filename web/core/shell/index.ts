export { hasShellIpc, currentWindowLabel, invoke, NO_SHELL } from './ipc';
export type { ShellIpc } from './ipc';
export { listen, emit, emitTo } from './events';
export type { EventHandler, Unlisten } from './events';
export {
  ShellWindow,
  currentWindow,
  allWindowLabels,
  windowByLabel,
  createWebviewWindow,
} from './window';
export type { PhysicalSize, WebviewWindowOptions } from './window';
export { appVersion, appName, appIdentifier } from './app';
export { isPermissionGranted, requestPermission, sendNotification } from './notification';
