import { useEffect, useRef } from 'react';

function isUsable(el: Element): boolean {
  return el.isConnected && !(el as HTMLButtonElement).disabled;
}

/**
 * Keeps keyboard focus off the page body. When the element that held focus has been
 * removed or disabled by a render (a card that opened its tool, an install button that
 * started a run), focus moves to its nearest `data-focus-home` container that is still
 * shown, or else to `fallback()`.
 */
export function useFocusRescue(fallback: () => HTMLElement | null) {
  const last = useRef<{ el: Element; home: Element | null } | null>(null);

  useEffect(() => {
    function onFocusIn(e: FocusEvent) {
      if (e.target instanceof Element) last.current = { el: e.target, home: e.target.closest('[data-focus-home]') };
    }
    document.addEventListener('focusin', onFocusIn);
    return () => document.removeEventListener('focusin', onFocusIn);
  }, []);

  // After every render: nothing to do while focus rests on something usable.
  useEffect(() => {
    const held = last.current;
    const active = document.activeElement;
    if (!held || isUsable(held.el)) return;
    if (active && active !== document.body && active !== held.el) return;
    const home = held.home && held.home !== held.el && held.home.isConnected ? (held.home as HTMLElement) : null;
    (home ?? fallback())?.focus({ preventScroll: home !== null });
  });
}
