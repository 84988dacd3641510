import { useEffect, useRef, useState } from 'react';
import { useFocusRescue } from './focusRescue';
import { useFocusTrap } from './focusTrap';
import { ToolIcon } from './icons';
import { storeOnboarded } from './useOnboarding';

export type SlideVisual = 'welcome' | 'how' | 'safe' | 'go';

export interface Slide {
  eyebrow: string;
  title: string;
  body: string;
  visual: SlideVisual;
}

export const onboardingSlides: readonly Slide[] = [
  {
    eyebrow: 'WELCOME',
    title: '装齐一台新电脑',
    body: '这是我自己维护的一份配置清单，开发工具、AI 工具和装机必备软件都在这里，一个 Hub 全部装好，不用再去各个官网挨个找安装包。',
    visual: 'welcome',
  },
  {
    eyebrow: 'HOW IT WORKS',
    title: '三步装好一个工具',
    body: '左侧按分类挑工具 → 点开卡片 → 「装本体」一键安装。装完会告诉你下一步做什么（比如打开终端输入 dsh web）。',
    visual: 'how',
  },
  {
    eyebrow: 'SAFE',
    title: '放心重复点',
    body: '所有安装脚本都是幂等的：已装的自动识别并跳过或查更新，不会装出重复软件。出问题看日志，一键复制给我就能诊断。',
    visual: 'safe',
  },
  {
    eyebrow: 'READY',
    title: '开始吧',
    body: '推荐从「AI 工具」分类的 Claude Code 开始，或者直接挑你需要的。装好一台电脑，大概只需要几分钟。',
    visual: 'go',
  },
];

const welcomeIcons = ['claude', 'pi', 'vscode', 'vlc', 'deepseek'];

export function OnboardingVisual({ visual }: { visual: string }) {
  switch (visual) {
    case 'welcome':
      return (
        <div className="ob__icons">
          {welcomeIcons.map((icon, i) => (
            <span key={icon} className="ob__icons-item" style={{ animationDelay: `${i * 0.08}s` }}>
              <ToolIcon icon={icon} size={30} />
            </span>
          ))}
        </div>
      );
    case 'how':
      return (
        <div className="ob__steps">
          {['① 挑分类', '② 点工具卡', '③ 装本体'].map((chip) => (
            <span key={chip} className="ob__step-chip">
              {chip}
            </span>
          ))}
        </div>
      );
    case 'safe':
      return (
        <div className="ob__shield">
          <span className="ob__shield-big">🛡</span>
          <span className="ob__shield-tag">幂等安装 · 已装自动跳过 · 日志可追溯</span>
        </div>
      );
    default:
      return (
        <div className="ob__go">
          <span className="ob__go-big">🚀</span>
          <span className="ob__go-tag">11 个工具 · 4 个分类 · 全程免命令行</span>
        </div>
      );
  }
}

/** The four-slide onboarding over the whole window. Only its two closing buttons end it. */
export function Onboarding({ onDone }: { onDone: () => void }) {
  const [slideIndex, setSlideIndex] = useState(0);
  const nextRef = useRef<HTMLButtonElement>(null);
  const cardRef = useRef<HTMLDivElement>(null);
  const slide = onboardingSlides[slideIndex];
  const last = slideIndex === onboardingSlides.length - 1;

  // Keyboard users start on the main button of the card, and come back to it when the
  // button they were on goes away (上一步 on the way back to the first slide).
  useFocusRescue(() => nextRef.current);
  useEffect(() => nextRef.current?.focus({ preventScroll: true }), []);
  // A modal dialog: Tab must not reach the interface beneath it.
  useFocusTrap(cardRef);

  function finishOnboarding() {
    storeOnboarded();
    onDone();
  }

  return (
    <div className="ob__mask">
      <div className="ob__card" ref={cardRef} role="dialog" aria-modal="true" aria-labelledby="ob-title">
        <div className="ob__visual">
          <OnboardingVisual visual={slide.visual} />
        </div>
        <div className="ob__content">
          <div className="ob__eyebrow">{slide.eyebrow}</div>
          <h2 className="ob__title" id="ob-title">
            {slide.title}
          </h2>
          <p className="ob__body">{slide.body}</p>
          <div className="ob__ctrl">
            <button type="button" className="ob__skip" onClick={finishOnboarding}>
              跳过
            </button>
            <div className="ob__dots" aria-hidden="true">
              {onboardingSlides.map((s, i) => (
                <span key={s.visual} className={i === slideIndex ? 'ob__dot ob__dot--on' : 'ob__dot'} />
              ))}
            </div>
            <div className="ob__nav">
              {slideIndex > 0 && (
                <button type="button" className="ob__prev" onClick={() => setSlideIndex(slideIndex - 1)}>
                  上一步
                </button>
              )}
              <button
                ref={nextRef}
                type="button"
                className="ob__next"
                onClick={last ? finishOnboarding : () => setSlideIndex(slideIndex + 1)}
              >
                {last ? '开始使用 →' : '下一步'}
              </button>
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}
