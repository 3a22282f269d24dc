import { invoke } from './ipc';

export const isPermissionGranted = () => invoke<boolean>('plugin:notification|is_permission_granted');
export const requestPermission = () => invoke<string>('plugin:notification|request_permission');
export const sendNotification = (title: string, body?: string) =>
  invoke<void>('plugin:notification|notify', { title, body: body ?? null });
