import { createRoot } from 'react-dom/client';

function Placeholder() {
  return <main id="placeholder">Kelvra Orvane</main>;
}

createRoot(document.getElementById('root')!).render(<Placeholder />);
