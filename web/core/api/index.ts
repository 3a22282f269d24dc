export { API_BASE, REQUEST_TIMEOUT_MS } from './base';
export { ApiError, failureMessage } from './ApiError';
export type { ErrorBody } from './ApiError';
export { apiClient, createApiClient } from './client';
export { ipcFetchAdapter } from './ipcFetchAdapter';
export * from './endpoints';
export type * from './types';
