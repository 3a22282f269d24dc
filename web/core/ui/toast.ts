const HOST_ID = 'dash-toast-host';
const DISPLAY_MS = 2600;
const FADE_MS = 300;

export const FALLBACK_ERROR = '操作失败，请重试';

type ToastKind = 'success' | 'error';

const PREFIX: Record<ToastKind, string> = { success: '✓ ', error: '✕ ' };
const BACKGROUND: Record<ToastKind, string> = { success: '#1f7a52', error: '#1f2430' };

/** The text to show for a caught failure: an error object's message, else the fallback. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  return FALLBACK_ERROR;
}

export function toastSuccess(text: string): void {
  showToast(text, 'success');
}

export function toastError(error: unknown): void {
  showToast(errorMessage(error), 'error');
}

function toastHost(): HTMLElement {
  const existing = document.getElementById(HOST_ID);
  if (existing) return existing;
  const host = document.createElement('div');
  host.id = HOST_ID;
  host.setAttribute('role', 'status');
  host.setAttribute('aria-live', 'polite');
  Object.assign(host.style, {
    // Spans the viewport and centres its column: a host anchored at 50 % would leave
    // the toasts only half the width to grow into, short of their 80 % maximum.
    position: 'fixed',
    top: '18px',
    left: '0',
    right: '0',
    zIndex: '9999',
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'center',
    gap: '8px',
    pointerEvents: 'none',
  });
  document.body.appendChild(host);
  return host;
}

/** Appends one toast to the host column; it leaves by itself unless the pointer rests on it. */
function showToast(text: string, kind: ToastKind): void {
  const toast = document.createElement('div');
  toast.className = `dash-toast dash-toast--${kind}`;
  // Service texts are shown as text, never parsed as markup.
  toast.textContent = PREFIX[kind] + text;
  Object.assign(toast.style, {
    background: BACKGROUND[kind],
    color: '#fff',
    padding: '10px 16px',
    borderRadius: '8px',
    fontSize: '13px',
    boxShadow: '0 6px 20px rgba(15, 22, 36, .22)',
    maxWidth: '80vw',
    pointerEvents: 'auto',
    transition: `opacity ${FADE_MS}ms ease`,
  });
  toastHost().appendChild(toast);

  let timer: ReturnType<typeof setTimeout> | undefined;
  let fading = false;
  const startFade = () => {
    fading = true;
    toast.style.opacity = '0';
    setTimeout(() => toast.remove(), FADE_MS);
  };
  const arm = () => {
    timer = setTimeout(startFade, DISPLAY_MS);
  };
  toast.addEventListener('mouseenter', () => {
    if (!fading) clearTimeout(timer);
  });
  toast.addEventListener('mouseleave', () => {
    if (!fading) arm();
  });
  arm();
}
