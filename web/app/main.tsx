import { StrictMode } from 'react';
import { createRoot, hydrateRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router-dom';
import '../core/styles';
import '../core/startup';
import { isDesktopShell, miniProgramHandoff, ROUTER_BASE_PATH } from '../core/env';
import '../core/api';
import '../core/auth/authStore';
import { applyStoredTheme } from '../core/theme';
import { App } from './App';
import { takeOverDrawnSignInCard } from '../core/auth/signInCardFirst';

// Start-up, once per window, before the first render: the base path and the
// token mirror (startup), the API client, the sign-in store and the theme store
// as their modules load, then the steps below.
if (isDesktopShell()) document.documentElement.classList.add('desktop-shell');
miniProgramHandoff();
applyStoredTheme();

const root = document.getElementById('root')!;
const app = (
  <StrictMode>
    <BrowserRouter basename={ROUTER_BASE_PATH}>
      <App />
    </BrowserRouter>
  </StrictMode>
);
// The sign-in card drawn before the scripts is the markup of this very tree: take it over as it stands.
if (takeOverDrawnSignInCard(root)) hydrateRoot(root, app);
else createRoot(root).render(app);
