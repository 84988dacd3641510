import { useEffect, useLayoutEffect, useRef } from 'react';

/** Wraps an answer handler so that it does nothing once its load is out of date. */
export type IfCurrent = <A extends unknown[]>(handler: (...args: A) => void) => (...args: A) => void;

/**
 * Runs `load` each time `key` takes a new value: what the view shows for one selected tool
 * (its log path, its settings, its guide). Answers come back in any order, so the load
 * hands its answer handlers through `ifCurrent`: an answer that arrives after `key` has
 * changed again, or after the component is gone, is dropped instead of showing on the tool
 * that is selected now.
 */
export function useLoadFor<K>(key: K, load: (key: K, ifCurrent: IfCurrent) => void) {
  // The load of the latest render, so that the effect runs once per key, not per render.
  const latestLoad = useRef(load);
  useLayoutEffect(() => {
    latestLoad.current = load;
  });
  useEffect(() => {
    let current = true;
    latestLoad.current(key, (handler) => (...args) => {
      if (current) handler(...args);
    });
    return () => {
      current = false;
    };
  }, [key]);
}
