import { appVersion } from './version';

export interface SidebarProps {
  categories: string[];
  counts: Record<string, number>;
  activeCategory: string;
  onCategory: (category: string) => void;
  onReplay: () => void;
}

export function Sidebar({ categories, counts, activeCategory, onCategory, onReplay }: SidebarProps) {
  return (
    <aside className="shell__side">
      <div className="shell__brand">
        <img className="shell__brand-mark" src="/brand-mark.svg" alt="" aria-hidden="true" />
        <div>
          <div className="shell__brand-name">Mirecastle Hub</div>
          <div className="shell__brand-sub">个人配置清单</div>
        </div>
      </div>
      <nav className="shell__nav" aria-label="工具分类">
        {categories.map((category) => (
          <button
            key={category}
            type="button"
            className={category === activeCategory ? 'shell__nav-item shell__nav-item--on' : 'shell__nav-item'}
            onClick={() => onCategory(category)}
          >
            <span>{category}</span>
            <span className="shell__nav-count">{counts[category] ?? 0}</span>
          </button>
        ))}
      </nav>
      <div className="shell__side-foot">
        <button type="button" className="shell__replay" title="重新查看功能介绍" onClick={onReplay}>
          ? 功能介绍
        </button>
        <span className="shell__ver">{`v${appVersion}`}</span>
      </div>
    </aside>
  );
}

