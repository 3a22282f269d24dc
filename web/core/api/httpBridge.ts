import { invoke } from '../shell';

/**
 * The shell's HTTP bridge as the page sees it: one fetch carried over the
 * shell's plugin commands. Every command name and argument shape lives here.
 *
 *   plugin:http|fetch             {clientConfig: {method, url, headers: [name, value][], data: number[] | null}}
 *                                 -> request id (number); refused URLs reject with the scope's text
 *   plugin:http|fetch_send        {rid} -> {status, statusText, url, headers: [name, value][], rid: body id}
 *   plugin:http|fetch_read_body   {rid: body id} -> {data: number[], done: boolean}
 *   plugin:http|fetch_cancel      {rid}
 *   plugin:http|fetch_cancel_body {rid: body id}
 *
 * Bodies travel as byte arrays; a form is encoded here as multipart with its boundary.
 */
export const BRIDGE_NAME = 'IPC';

export interface BridgeRequest {
  method: string;
  headers: [string, string][];
  body: string | FormData | null;
  signal: AbortSignal;
}

export interface BridgeAnswer {
  status: number;
  statusText: string;
  headers: [string, string][];
  /** The whole body as UTF-8 text ('' for the statuses that carry none). */
  text(): Promise<string>;
}

interface SendAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

interface BodyChunk {
  data: number[];
  done: boolean;
}

const NO_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);
const CANCELED = 'Request canceled';

async function encodeBody(body: BridgeRequest['body']): Promise<{ data: number[] | null; contentType?: string }> {
  if (body === null) return { data: null };
  const request = new Request('http://body.invalid/', { method: 'POST', body });
  const data = Array.from(new Uint8Array(await request.arrayBuffer()));
  return typeof body === 'string' ? { data } : { data, contentType: request.headers.get('content-type') ?? undefined };
}

/** Rejects as soon as the signal fires, whatever the shell still does. */
function untilAborted<T>(work: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) return Promise.reject(CANCELED);
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(CANCELED);
    signal.addEventListener('abort', onAbort, { once: true });
    work.then(resolve, reject).finally(() => signal.removeEventListener('abort', onAbort));
  });
}

async function readBody(bodyId: number, signal: AbortSignal): Promise<string> {
  const cancel = () => void invoke('plugin:http|fetch_cancel_body', { rid: bodyId }).catch(() => {});
  signal.addEventListener('abort', cancel, { once: true });
  try {
    const decoder = new TextDecoder();
    let text = '';
    for (;;) {
      const chunk = await untilAborted(invoke<BodyChunk>('plugin:http|fetch_read_body', { rid: bodyId }), signal);
      text += decoder.decode(new Uint8Array(chunk.data ?? []), { stream: !chunk.done });
      if (chunk.done) return text;
    }
  } finally {
    signal.removeEventListener('abort', cancel);
  }
}

/** Sends one request through the shell; rejects with an error or the shell's text. */
export async function bridgeFetch(url: string, request: BridgeRequest): Promise<BridgeAnswer> {
  const { signal } = request;
  const { data, contentType } = await untilAborted(encodeBody(request.body), signal);
  const headers: [string, string][] = contentType ? [...request.headers, ['Content-Type', contentType]] : request.headers;
  const ridPromise = invoke<number>('plugin:http|fetch', { clientConfig: { method: request.method, url, headers, data } });
  const cancel = () => void ridPromise.then((rid) => invoke('plugin:http|fetch_cancel', { rid })).catch(() => {});
  signal.addEventListener('abort', cancel, { once: true });
  try {
    const rid = await untilAborted(ridPromise, signal);
    const sent = await untilAborted(invoke<SendAnswer>('plugin:http|fetch_send', { rid }), signal);
    return {
      status: sent.status,
      statusText: sent.statusText,
      headers: sent.headers,
      text: () => (NO_BODY_STATUSES.has(sent.status) ? Promise.resolve('') : readBody(sent.rid, signal)),
    };
  } finally {
    signal.removeEventListener('abort', cancel);
  }
}
