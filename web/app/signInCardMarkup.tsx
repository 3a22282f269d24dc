import { StrictMode } from 'react';
import { renderToString } from 'react-dom/server';
import { MemoryRouter } from 'react-router-dom';
import { App } from './App';

/**
 * Build time only: the markup `App` renders on "/login" in the desktop shell's
 * main window, the tree the entry hydrates (see signInCardFirst). Loaded and run
 * outside a browser, with stand-ins for the browser and the shell's bridge.
 */
export function signInCardMarkup(): string {
  return renderToString(
    <StrictMode>
      <MemoryRouter initialEntries={['/login']}>
        <App />
      </MemoryRouter>
    </StrictMode>,
  );
}
