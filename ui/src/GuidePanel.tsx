import { useState } from 'react';
import { invoke, isDesktopHost } from './hostBridge';
import { markMs } from './install';
import { useLoadFor } from './useLoadFor';

/** undefined while the guide is loading, null when there is none. */
type GuideText = string | null | undefined;

/** A tool's guide, folded, as plain text with a copy button. */
export function GuidePanel({ toolId }: { toolId: string }) {
  // Outside the desktop host there is nothing to ask: no guide.
  const [guideText, setGuideText] = useState<GuideText>(() => (isDesktopHost() ? undefined : null));
  const [guideCopied, setGuideCopied] = useState(false);

  // The text on screen stays until the new tool's answer replaces it.
  useLoadFor(toolId, (tool, ifCurrent) => {
    if (!isDesktopHost()) return;
    invoke<unknown>('read_guide', { tool }).then(
      ifCurrent((text) => setGuideText(typeof text === 'string' ? text : null)),
      ifCurrent(() => setGuideText(null)),
    );
  });

  if (guideText === null) return null;

  function copyGuide() {
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(guideText ?? ''))
      .then(
        () => {
          setGuideCopied(true);
          setTimeout(() => setGuideCopied(false), markMs);
        },
        () => {},
      );
  }

  return (
    <details className="hub__progress">
      <summary>📖 查看指南（这是什么 / 怎么用 / 常见问题）</summary>
      <div className="hub__log-tools">
        <button type="button" className="hub__link" onClick={copyGuide}>
          📋 复制全文（给 AI 或自己存档）
        </button>
        {guideCopied && <span className="hub__ok">✅ 已复制</span>}
      </div>
      <pre className="hub__log" tabIndex={0}>
        {guideText === undefined ? '加载中…' : guideText}
      </pre>
    </details>
  );
}
