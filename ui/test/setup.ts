import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import { onboardedKey } from '../src/useOnboarding';

// Every test starts as a returning user; the onboarding tests clear the flag themselves.
beforeEach(() => window.localStorage.setItem(onboardedKey, '1'));

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete window.__MIRECASTLE_BRIDGE__;
  window.localStorage.clear();
});
