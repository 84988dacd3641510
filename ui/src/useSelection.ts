import { useState } from 'react';
import type { Tool } from './types';

/** One choice of a tool: a new object each time the selected id takes a new value. */
export interface Selection {
  id: string | null;
  /** The tool as the catalogue held it when it was chosen (none before the catalogue came). */
  tool: Tool | undefined;
}

/**
 * The current selection. It is new only when the selected id takes a new value, not when
 * the same tool is chosen again or the catalogue arrives later, so what follows a
 * selection (the log path, the provider values) is loaded once per selection.
 */
export function useSelection(selectedId: string | null, selectedTool: Tool | undefined): Selection {
  const [selection, setSelection] = useState<Selection>({ id: null, tool: undefined });
  if (selection.id === selectedId) return selection;
  const next = { id: selectedId, tool: selectedTool };
  setSelection(next);
  return next;
}

/** True in the render in which `selection` is new: for resets that show at once. */
export function useIsNewSelection(selection: Selection): boolean {
  const [seen, setSeen] = useState(selection);
  if (seen === selection) return false;
  setSeen(selection);
  return true;
}
