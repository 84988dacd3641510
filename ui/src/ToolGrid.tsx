import type { Ref } from 'react';
import { categoryTitle } from './catalogue';
import { ToolIcon } from './icons';
import { cardStatus, type ToolStates } from './toolState';
import type { Tool } from './types';

export interface ToolGridProps {
  activeCategory: string;
  tools: Tool[];
  toolStates: ToolStates;
  onOpen: (id: string) => void;
  /** Where focus goes when the grid shows again: the selected tool's card, else the heading. */
  selectedId?: string | null;
  selectedCardRef?: Ref<HTMLButtonElement>;
  headingRef?: Ref<HTMLHeadingElement>;
}

export function ToolGrid({ activeCategory, tools, toolStates, onOpen, selectedId, selectedCardRef, headingRef }: ToolGridProps) {
  return (
    <>
      <header className="shell__head">
        <h1 ref={headingRef} tabIndex={-1}>
          {categoryTitle(activeCategory)}
        </h1>
        <p className="shell__head-sub">{`${tools.length} 个工具 · 点卡片查看安装`}</p>
      </header>
      <div className="shell__grid">
        {tools.map((tool) => {
          const status = cardStatus(toolStates, tool.id);
          return (
            <button
              key={tool.id}
              ref={tool.id === selectedId ? selectedCardRef : undefined}
              type="button"
              className="tcard"
              data-tool={tool.id}
              onClick={() => onOpen(tool.id)}
            >
              <span className={`tcard__dot tcard__dot--${status.cls}`} aria-hidden="true" />
              <span className="tcard__icon" aria-hidden="true">
                <ToolIcon icon={tool.icon} size={30} />
              </span>
              <span className="tcard__name">{tool.name}</span>
              <span className="tcard__desc">{tool.desc}</span>
              <span className="tcard__foot">
                <span className="tcard__cat">{tool.category}</span>
                <span className={`tcard__status tcard__status--${status.cls}`}>{status.label}</span>
              </span>
            </button>
          );
        })}
      </div>
    </>
  );
}
