import { useEffect, type RefObject } from 'react';

/** The elements of `box` that Tab can reach, in document order. */
function tabStops(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>('*')].filter(
    (el) => el.tabIndex >= 0 && !(el as HTMLButtonElement).disabled,
  );
}

/**
 * Keeps keyboard focus inside a modal dialog while it is mounted: Tab and Shift+Tab cycle
 * through the dialog's own controls, and focus that has left it (a press on the mask puts
 * it on the page) comes back in at the first or last control. Every Tab is handled here,
 * so the order does not depend on the web engine's own Tab rules.
 */
export function useFocusTrap(dialog: RefObject<HTMLElement | null>) {
  useEffect(() => {
    function onKeyDown(e: KeyboardEvent) {
      const box = dialog.current;
      // WebKitGTK names the key of Shift+Tab "Unidentified"; its code is still "Tab".
      const tab = e.key === 'Tab' || e.code === 'Tab';
      if (!tab || e.altKey || e.ctrlKey || e.metaKey || !box) return;
      const stops = tabStops(box);
      if (stops.length === 0) return;
      e.preventDefault();
      const at = stops.indexOf(document.activeElement as HTMLElement);
      const step = e.shiftKey ? -1 : 1;
      const next = at === -1 ? (e.shiftKey ? stops.length - 1 : 0) : (at + step + stops.length) % stops.length;
      stops[next].focus();
    }
    document.addEventListener('keydown', onKeyDown, true);
    return () => document.removeEventListener('keydown', onKeyDown, true);
  }, [dialog]);
}
