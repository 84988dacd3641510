import { useState } from 'react';

export const onboardedKey = 'mirecastle_hub_onboarded_v1';

/** The onboarding has been seen: "1" under its key; a storage that fails counts as not seen. */
export function isOnboarded(): boolean {
  try {
    return window.localStorage.getItem(onboardedKey) === '1';
  } catch {
    return false;
  }
}

/** Stores that the onboarding has been seen; a storage that refuses is ignored. */
export function storeOnboarded() {
  try {
    window.localStorage.setItem(onboardedKey, '1');
  } catch {
    // the overlay shows again at the next start
  }
}

/** Whether the onboarding overlay shows: at a first start, and again when asked for. */
export function useOnboarding() {
  const [showOnboarding, setShowOnboarding] = useState(() => !isOnboarded());
  return {
    showOnboarding,
    replayOnboarding: () => setShowOnboarding(true),
    hideOnboarding: () => setShowOnboarding(false),
  };
}
