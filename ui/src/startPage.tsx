// The page as it first looks once the catalogue is in: every category, the whole grid,
// nothing installed. Drawn into index.html when the interface is built, so the window's
// first frame already holds the grid (see main.tsx for the hand-over).
import { renderToStaticMarkup } from 'react-dom/server';
import { allCategory, categoryCounts, categoryList } from './catalogue';
import { Sidebar } from './Sidebar';
import { ToolGrid } from './ToolGrid';
import type { Tool } from './types';

const nothing = () => {};

export function startPageMarkup(tools: Tool[]): string {
  return renderToStaticMarkup(
    <main className="shell">
      <Sidebar
        categories={categoryList(tools)}
        counts={categoryCounts(tools)}
        activeCategory={allCategory}
        onCategory={nothing}
        onReplay={nothing}
      />
      <section className="shell__main">
        <ToolGrid activeCategory={allCategory} tools={tools} toolStates={{}} onOpen={nothing} />
      </section>
    </main>,
  );
}
