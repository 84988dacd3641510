import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import App from './App';
import { isDesktopHost } from './hostBridge';
import './styles.css';

// The built page may arrive with the start page already drawn into its root element
// (tools/prerender.mjs), so the window's first frame holds the grid. The interface then
// renders into a root element of its own, off the page, after that first frame, and takes
// the drawn copy's place once it shows something of its own: its grid, a tool an install
// link opened, the onboarding overlay, or at once outside the desktop host, where no catalogue
// comes. A catalogue that never comes hands over after a while all the same.
const handOverAfterMs = 5000;

function mount(root: HTMLElement) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

function showsItsOwn(live: HTMLElement): boolean {
  return !isDesktopHost() || live.querySelector('.tcard, .hub__card, .ob__mask') !== null;
}

// The button of `live` that stands where `button` stands in the drawn copy: the same
// class, the same position among the buttons of that class.
function counterpart(drawn: HTMLElement, live: HTMLElement, button: HTMLElement): HTMLElement | undefined {
  const selector = `button.${button.classList[0]}`;
  const index = [...drawn.querySelectorAll(selector)].indexOf(button);
  return live.querySelectorAll<HTMLElement>(selector)[index];
}

function handOver(drawn: HTMLElement, live: HTMLElement) {
  // The drawn copy has no handlers: a click on it is passed on to the interface.
  let clicked: HTMLElement | null = null;
  let done = false;
  const swap = () => {
    if (done) return;
    done = true;
    observer.disconnect();
    clearTimeout(timer);
    drawn.replaceWith(live);
    live.id = 'root';
    if (clicked) counterpart(drawn, live, clicked)?.click();
  };
  const observer = new MutationObserver(() => {
    if (showsItsOwn(live)) swap();
  });
  observer.observe(live, { childList: true, subtree: true });
  const timer = setTimeout(swap, handOverAfterMs);
  drawn.addEventListener('click', (event) => {
    clicked = (event.target as Element).closest<HTMLElement>('button');
    if (showsItsOwn(live)) swap();
  });
}

const page = document.getElementById('root');
if (page && page.firstElementChild === null) {
  mount(page);
} else if (page) {
  const live = document.createElement('div');
  // After the first frame: the interface's first render takes longer than the drawn copy
  // needs to reach the screen.
  requestAnimationFrame(() =>
    setTimeout(() => {
      mount(live);
      handOver(page, live);
    }),
  );
}
