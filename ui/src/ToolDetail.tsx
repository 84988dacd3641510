import type { ReactNode, Ref } from 'react';
import { categoryTitle } from './catalogue';
import { GuidePanel } from './GuidePanel';
import { ToolIcon } from './icons';
import { resultText } from './install';
import { phaseLabels, type ToolState } from './toolState';
import type { Tool } from './types';

export interface ToolDetailProps {
  tool: Tool;
  state: ToolState;
  activeCategory: string;
  onBack: () => void;
  runInstall: () => void;
  /** The tool's name: where focus goes when the view opens. */
  headingRef?: Ref<HTMLHeadingElement>;
  /** The steps after the install step, in order: provider form, test step, log panel. */
  children?: ReactNode;
}

function installLabel(state: ToolState): string {
  if (state.phase === 'installing') return '安装中…';
  if (state.phase === 'idle') return '1. 装本体';
  return '🔄 检查更新 / 重装';
}

function NextStepHint({ text }: { text: string }) {
  return (
    <div className="hub__hint" role="status">
      <span className="hub__hint-ico" aria-hidden="true">
        <svg
          width="16"
          height="16"
          viewBox="0 0 24 24"
          fill="none"
          stroke="currentColor"
          strokeWidth="2.4"
          strokeLinecap="round"
          strokeLinejoin="round"
        >
          <path d="M5 12h14" />
          <path d="m13 6 6 6-6 6" />
        </svg>
      </span>
      <div className="hub__hint-body">
        <span className="hub__hint-title">下一步</span>
        <p>{text}</p>
      </div>
    </div>
  );
}

export function ToolDetail({ tool, state, activeCategory, onBack, runInstall, headingRef, children }: ToolDetailProps) {
  const { phase, exitCode, progress, busy } = state;
  return (
    <>
      <button type="button" className="shell__back" onClick={onBack}>
        {`← 返回 ${categoryTitle(activeCategory)}`}
      </button>
      <div className="hub__card">
        <div className="hub__card-inner">
          <div className="hub__card-head">
            <span className="hub__icon-lg" aria-hidden="true">
              <ToolIcon icon={tool.icon} size={30} />
            </span>
            <div>
              <h2 ref={headingRef} tabIndex={-1}>
                {tool.name}
              </h2>
              <span className="hub__status">{`${tool.category} · ${tool.platform} · ${phaseLabels[phase]}`}</span>
            </div>
          </div>

          {tool.guide_ref !== null && <GuidePanel toolId={tool.id} />}

          <div className="hub__step" data-focus-home tabIndex={-1}>
            <button type="button" className="hub__btn" disabled={busy} onClick={runInstall}>
              {installLabel(state)}
            </button>
            {phase === 'installing' && (
              <>
                <span style={{ color: 'var(--signal-text)', fontSize: 13, fontWeight: 550 }}>
                  {`⏳ 正在安装 ${tool.name}，请稍候（进度看下方输出）…`}
                </span>
                <div className="hub__bar" style={{ flexBasis: '100%' }}>
                  <div className="hub__bar-fill" />
                </div>
              </>
            )}
            {exitCode !== null && (
              <span className={exitCode === 0 ? 'hub__ok' : 'hub__err'} style={{ fontSize: 14, fontWeight: 600 }}>
                {resultText(tool, { exitCode, progress, detected: state.detected })}
              </span>
            )}
            {exitCode === 0 && tool.post_install_hint ? <NextStepHint text={tool.post_install_hint} /> : null}
          </div>

          {children}
        </div>
      </div>
    </>
  );
}
