import { useEffect, useState } from 'react';
import { isDesktopShell } from '../env';
import { listen } from '../shell';
import { useWindowHandle } from './windowHandle';

const ignore = () => {};

/** Minimise, maximise/restore and close for the frameless window; nothing outside the desktop shell. */
export function WindowControls() {
  if (!isDesktopShell()) return null;
  return <ShellWindowControls />;
}

function ShellWindowControls() {
  const { handle } = useWindowHandle();
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    if (!handle) return;
    let mounted = true;
    const refresh = () => {
      handle
        .isMaximized()
        .then((value) => mounted && setMaximized(value))
        .catch(ignore);
    };
    refresh();
    const stop = listen('window-resized', refresh);
    return () => {
      mounted = false;
      stop.then((unlisten) => unlisten()).catch(ignore);
    };
  }, [handle]);

  const maximizeLabel = maximized ? '还原' : '最大化';
  return (
    <div className="win-controls">
      <button type="button" className="win-btn" aria-label="最小化" title="最小化" onClick={() => handle?.minimize().catch(ignore)}>
        <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
          <path d="M0 5.5h10" stroke="currentColor" />
        </svg>
      </button>
      <button
        type="button"
        className="win-btn"
        aria-label={maximizeLabel}
        title={maximizeLabel}
        onClick={() => handle?.toggleMaximize().catch(ignore)}
      >
        <svg width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="currentColor" aria-hidden="true">
          {maximized ? (
            <>
              <rect x="0.5" y="2.5" width="7" height="7" />
              <path d="M2.5 2.5v-2h7v7h-2" />
            </>
          ) : (
            <rect x="0.5" y="0.5" width="9" height="9" />
          )}
        </svg>
      </button>
      <button
        type="button"
        className="win-btn win-btn--close"
        aria-label="关闭"
        title="关闭"
        onClick={() => handle?.close().catch(ignore)}
      >
        <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
          <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" stroke="currentColor" />
        </svg>
      </button>
    </div>
  );
}
