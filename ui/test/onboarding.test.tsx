// The onboarding overlay: its four slides, the flag that it has been seen, and focus kept inside it.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import App from '../src/App';
import { isOnboarded, onboardedKey } from '../src/useOnboarding';
import { installHost } from './flows';

function slide() {
  const dots = [...document.querySelectorAll('.ob__dot')];
  return {
    eyebrow: document.querySelector('.ob__eyebrow')?.textContent,
    title: document.querySelector('.ob__title')?.textContent,
    current: dots.findIndex((d) => d.classList.contains('ob__dot--on')),
    prev: screen.queryByRole('button', { name: '上一步' }) !== null,
    next: document.querySelector('.ob__next')?.textContent,
  };
}

function firstStart() {
  window.localStorage.removeItem(onboardedKey);
  const user = userEvent.setup();
  render(<App />);
  return user;
}

describe('the onboarding overlay', () => {
  it('walks the four slides on a first start and stores the flag at the end', async () => {
    const user = firstStart();
    expect(document.querySelector('.ob__mask .ob__card')).not.toBeNull();
    expect(slide()).toEqual({ eyebrow: 'WELCOME', title: '装齐一台新电脑', current: 0, prev: false, next: '下一步' });
    expect(document.querySelector('.ob__body')!.textContent).toMatch(/^\S.*。$/);
    const tiles = [...document.querySelectorAll('.ob__icons-item')] as HTMLElement[];
    expect(tiles.map((t) => t.style.animationDelay)).toEqual(['0s', '0.08s', '0.16s', '0.24s', '0.32s']);
    expect(document.querySelector('.ob__dots')).toHaveAttribute('aria-hidden', 'true');

    await user.click(screen.getByRole('button', { name: '下一步' }));
    expect(slide()).toEqual({ eyebrow: 'HOW IT WORKS', title: '三步装好一个工具', current: 1, prev: true, next: '下一步' });
    expect([...document.querySelectorAll('.ob__step-chip')].map((c) => c.textContent)).toEqual([
      '① 挑分类',
      '② 点工具卡',
      '③ 装本体',
    ]);
    await user.click(screen.getByRole('button', { name: '上一步' }));
    expect(slide().current).toBe(0);
    await user.click(screen.getByRole('button', { name: '下一步' }));
    await user.click(screen.getByRole('button', { name: '下一步' }));
    expect(slide()).toEqual({ eyebrow: 'SAFE', title: '放心重复点', current: 2, prev: true, next: '下一步' });
    expect(screen.getByText('幂等安装 · 已装自动跳过 · 日志可追溯')).toHaveClass('ob__shield-tag');
    await user.click(screen.getByRole('button', { name: '下一步' }));
    expect(slide()).toEqual({ eyebrow: 'READY', title: '开始吧', current: 3, prev: true, next: '开始使用 →' });
    expect(screen.getByText('11 个工具 · 4 个分类 · 全程免命令行')).toHaveClass('ob__go-tag');
    expect(window.localStorage.getItem(onboardedKey)).toBeNull();

    await user.click(screen.getByRole('button', { name: '开始使用 →' }));
    expect(document.querySelector('.ob__mask')).toBeNull();
    expect(window.localStorage.getItem(onboardedKey)).toBe('1');
  });

  it('ignores the mask and Escape; skip closes it from any slide', async () => {
    const user = firstStart();
    await user.click(screen.getByRole('button', { name: '下一步' }));
    fireEvent.click(document.querySelector('.ob__mask')!);
    await user.keyboard('{Escape}');
    expect(slide().current).toBe(1);

    await user.click(screen.getByRole('button', { name: '跳过' }));
    expect(document.querySelector('.ob__mask')).toBeNull();
    expect(window.localStorage.getItem(onboardedKey)).toBe('1');
  });

  it('keeps keyboard focus inside while it shows: Tab and Shift+Tab cycle through its buttons', async () => {
    installHost();
    const user = firstStart();
    await screen.findByText('17 个工具 · 点卡片查看安装'); // the cards behind it can take focus
    const inside = () => {
      const active = document.activeElement!;
      return active.closest('.ob__card') ? active.textContent : `outside: ${active.tagName} ${active.textContent}`;
    };
    const press = async (keys: string, times: number) => {
      const trail = [];
      for (let i = 0; i < times; i++) {
        await user.keyboard(keys);
        trail.push(inside());
      }
      return trail;
    };

    expect(inside()).toBe('下一步');
    expect(await press('{Tab}', 3)).toEqual(['跳过', '下一步', '跳过']);
    expect(await press('{Shift>}{Tab}{/Shift}', 2)).toEqual(['下一步', '跳过']);
    await press('{Tab}', 1);
    await user.keyboard('{Enter}');
    expect(slide().current).toBe(1);
    expect(await press('{Shift>}{Tab}{/Shift}', 4)).toEqual(['上一步', '跳过', '下一步', '上一步']);

    // Focus dropped on the page (a press on the mask) comes back in at the dialog's edge.
    (document.activeElement as HTMLElement).blur();
    expect(await press('{Shift>}{Tab}{/Shift}', 1)).toEqual(['下一步']);
    (document.activeElement as HTMLElement).blur();
    expect(await press('{Tab}', 1)).toEqual(['跳过']);
    await user.keyboard('{Escape}{Enter}');
    expect(document.querySelector('.ob__mask')).toBeNull();
    expect(document.querySelector('.hub__card')).toBeNull(); // no tool behind it was opened
  });

  it('shows no overlay to a returning user; the sidebar replays it from slide 1', async () => {
    const user = userEvent.setup();
    window.localStorage.setItem(onboardedKey, '1');
    render(<App />);
    expect(document.querySelector('.ob__mask')).toBeNull();
    await user.click(screen.getByRole('button', { name: '? 功能介绍' }));
    expect(screen.getByRole('button', { name: '? 功能介绍' })).toHaveAttribute('title', '重新查看功能介绍');
    expect(slide().current).toBe(0);
    await user.click(screen.getByRole('button', { name: '下一步' }));
    await user.click(screen.getByRole('button', { name: '跳过' }));
    window.localStorage.setItem(onboardedKey, 'x');
    await user.click(screen.getByRole('button', { name: '? 功能介绍' }));
    expect(slide().current).toBe(0);
    await user.click(screen.getByRole('button', { name: '跳过' }));
    expect(window.localStorage.getItem(onboardedKey)).toBe('1'); // stored again
  });

  it('still closes when the storage refuses the flag', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    const user = firstStart();
    await user.click(screen.getByRole('button', { name: '跳过' }));
    expect(document.querySelector('.ob__mask')).toBeNull();
  });

  it('keeps the interface running beneath it', async () => {
    const host = installHost();
    window.localStorage.removeItem(onboardedKey);
    render(<App />);
    expect(await screen.findByText('17 个工具 · 点卡片查看安装')).toBeInTheDocument();
    await waitFor(() => expect(host.listenerCount('deep-link://new-url')).toBe(1));
    act(() => host.emit('deep-link://new-url', ['mirecastle://install?pkg=uv']));
    expect(screen.getByRole('heading', { level: 2, name: 'uv' })).toBeInTheDocument();
    expect(document.querySelector('.ob__mask')).not.toBeNull();
  });
});

describe('onboarding flag', () => {
  it.each([
    ['1', true],
    ['0', false],
    ['1 ', false],
    [null, false],
  ])('stored %j reads as onboarded: %s', (stored, expected) => {
    if (stored === null) window.localStorage.removeItem(onboardedKey);
    else window.localStorage.setItem(onboardedKey, stored);
    expect(isOnboarded()).toBe(expected);
  });

  it('counts unreadable storage as not onboarded', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(isOnboarded()).toBe(false);
  });
});
