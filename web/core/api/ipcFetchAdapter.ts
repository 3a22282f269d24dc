import { AxiosError, CanceledError, type AxiosResponse, type InternalAxiosRequestConfig } from 'axios';
import { BRIDGE_NAME, bridgeFetch, type BridgeAnswer } from './httpBridge';

/** Base and path joined by one "/", then every present, non-empty query parameter appended. */
export function bridgeUrl(base: string | undefined, path: string | undefined, params?: Record<string, unknown>): string {
  const trimmedBase = (base ?? '').replace(/\/+$/, '');
  const trimmedPath = (path ?? '').replace(/^\/+/, '');
  let url = trimmedBase ? `${trimmedBase}/${trimmedPath}` : path ?? '';
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(params ?? {})) {
    for (const item of Array.isArray(value) ? value : [value]) {
      if (item !== null && item !== undefined && item !== '') query.append(name, String(item));
    }
  }
  const text = query.toString();
  if (text) url += (url.includes('?') ? '&' : '?') + text;
  return url;
}

function isContentType(name: string): boolean {
  return name.toLowerCase() === 'content-type';
}

/** The request's headers as texts, and its body as the bridge sends it. */
function outgoing(config: InternalAxiosRequestConfig): { headers: [string, string][]; body: string | FormData | null } {
  let headers: [string, string][] = (Object.entries(config.headers?.toJSON() ?? {}) as [string, unknown][])
    .filter(([, value]) => value !== null && value !== undefined && value !== false)
    .map(([name, value]) => [name, String(value)]);
  const data: unknown = config.data;
  if (data === null || data === undefined) return { headers, body: null };
  if (data instanceof FormData) return { headers: headers.filter(([name]) => !isContentType(name)), body: data };
  if (typeof data === 'string') return { headers, body: data };
  if (!headers.some(([name]) => isContentType(name))) headers = [...headers, ['Content-Type', 'application/json']];
  return { headers, body: JSON.stringify(data) };
}

function answerData(text: string, contentType: string): unknown {
  if (text === '') return '';
  if (!contentType.includes('json')) return text;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/**
 * The HTTP library's transport over the shell's HTTP bridge, used where the
 * page's own requests can't reach the service (mobile shells).
 */
export async function ipcFetchAdapter(config: InternalAxiosRequestConfig): Promise<AxiosResponse> {
  const controller = new AbortController();
  let timedOut = false;
  const timer =
    config.timeout && config.timeout > 0
      ? setTimeout(() => {
          timedOut = true;
          controller.abort();
        }, config.timeout)
      : undefined;
  const callerSignal = config.signal as AbortSignal | undefined;
  const onCallerAbort = () => controller.abort();
  if (callerSignal?.aborted) controller.abort();
  else callerSignal?.addEventListener?.('abort', onCallerAbort);

  try {
    const url = bridgeUrl(config.baseURL, config.url, config.params);
    const { headers, body } = outgoing(config);
    const method = (config.method ?? 'get').toUpperCase();
    const answer: BridgeAnswer = await bridgeFetch(url, { method, headers, body, signal: controller.signal });
    const text = await answer.text();
    const answerHeaders = Object.fromEntries(answer.headers.map(([name, value]) => [name.toLowerCase(), value]));
    const response: AxiosResponse = {
      data: answerData(text, answerHeaders['content-type'] ?? ''),
      status: answer.status,
      statusText: answer.statusText,
      headers: answerHeaders,
      config,
      request: answer,
    };
    if (config.validateStatus && !config.validateStatus(answer.status)) {
      const code = answer.status >= 500 ? AxiosError.ERR_BAD_RESPONSE : AxiosError.ERR_BAD_REQUEST;
      throw new AxiosError(`Request failed with status code ${answer.status}`, code, config, answer, response);
    }
    return response;
  } catch (failure) {
    if (failure instanceof AxiosError) throw failure;
    if (timedOut) throw new AxiosError(`timeout of ${config.timeout}ms exceeded`, AxiosError.ECONNABORTED, config);
    if (callerSignal?.aborted) throw new CanceledError(undefined, config);
    throw new AxiosError(`${BRIDGE_NAME} HTTP 请求失败：${failureText(failure)}`, AxiosError.ERR_NETWORK, config);
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener?.('abort', onCallerAbort);
  }
}
