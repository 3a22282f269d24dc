/** The one error every failed REST call rejects with; `status` is 0 when no answer arrived. */
export class ApiError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
  }
}

/** What is known about a failed request when its message is chosen. */
export interface Failure {
  /** HTTP status of the answer, 0 without one. */
  status: number;
  /** The answer's parsed body. */
  body?: unknown;
  /** The HTTP library's error code (ECONNABORTED, ERR_CANCELED, ERR_NETWORK, ...). */
  code?: string;
  /** The transport's own error text. */
  transportMessage?: string;
}

/** The service's error body: a ready-to-show text, or a list of validation entries. */
export interface ErrorBody {
  detail: string | { msg?: string }[];
}

function detailOf(body: unknown): unknown {
  return body !== null && typeof body === 'object' ? (body as { detail?: unknown }).detail : undefined;
}

/** The Chinese message of a failure; the first rule that applies decides. */
export function failureMessage({ status, body, code, transportMessage }: Failure): string {
  const detail = detailOf(body);
  if (typeof detail === 'string') return detail;
  if (Array.isArray(detail)) {
    const msg = (detail[0] as { msg?: unknown } | undefined)?.msg;
    return typeof msg === 'string' && msg !== '' ? `参数有误：${msg}` : '请求参数有误';
  }
  if (status === 401) return '登录已过期，请重新登录';
  if (status >= 500) return '服务器繁忙，请稍后重试';
  if (code === 'ECONNABORTED') return '请求超时，请检查网络';
  if (code === 'ERR_CANCELED') return '请求已取消';
  if (code === 'ERR_NETWORK' && transportMessage) return `网络异常：${transportMessage}`;
  return '网络异常，请稍后重试';
}
