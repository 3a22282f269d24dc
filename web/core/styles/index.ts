/*
 * The global stylesheet, imported once by the entry module: tokens, base
 * rules, the shared classes, the frame, the sign-in page with the desktop
 * shell's rules, the statistic rows and the chart pages' headers, then the
 * narrow-screen changes (order matters).
 */
import './tokens.css';
import './base.css';
import './components.css';
import './widgets.css';
import './frame.css';
import './login.css';
import './analytics.css';
import './responsive.css';
