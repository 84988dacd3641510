import type { Tool } from './types';

export const allCategory = '全部';

/** "全部" first, then each category in the order it first appears. */
export function categoryList(tools: Tool[]): string[] {
  const seen = new Set<string>();
  for (const tool of tools) seen.add(tool.category);
  return [allCategory, ...seen];
}

export function categoryCounts(tools: Tool[]): Record<string, number> {
  const counts: Record<string, number> = { [allCategory]: tools.length };
  for (const tool of tools) {
    if (tool.category !== allCategory) counts[tool.category] = (counts[tool.category] ?? 0) + 1;
  }
  return counts;
}

export function visibleTools(tools: Tool[], category: string): Tool[] {
  return category === allCategory ? tools : tools.filter((tool) => tool.category === category);
}

export function categoryTitle(category: string): string {
  return category === allCategory ? '全部工具' : category;
}
