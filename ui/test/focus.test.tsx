// Keyboard focus never falls back to the page body when the element holding it goes away.
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import App from '../src/App';
import { onboardedKey } from '../src/useOnboarding';
import { installHost, openTool, pressInstall } from './flows';

describe('keyboard focus', () => {
  it('follows a card into the detail view and back to that card', async () => {
    installHost();
    const user = userEvent.setup();
    render(<App />);
    const card = (await screen.findByText('WSL')).closest('button')!;
    card.focus();
    await user.keyboard('{Enter}');
    expect(document.activeElement).toBe(screen.getByRole('heading', { level: 2, name: 'WSL' }));

    screen.getByRole('button', { name: '← 返回 全部工具' }).focus();
    await user.keyboard('{Enter}');
    expect(document.activeElement).toHaveTextContent(/^WSL/);
    expect(document.activeElement).toHaveClass('tcard');
  });

  it('moves from the install button to the install step while the run holds the button', async () => {
    const opened = await openTool('VLC media player');
    screen.getByRole('button', { name: '1. 装本体' }).focus();
    const answer = await pressInstall(opened);
    expect(screen.getByRole('button', { name: '安装中…' })).toBeDisabled();
    expect(document.activeElement).toHaveClass('hub__step');
    expect(document.activeElement).toHaveTextContent('⏳ 正在安装 VLC media player');
    await act(async () => answer.resolve(0));
    expect(document.activeElement).toHaveClass('hub__step');
  });

  it('lands on the page heading when the first-start onboarding closes', async () => {
    installHost();
    window.localStorage.removeItem(onboardedKey);
    const user = userEvent.setup();
    render(<App />);
    expect(document.activeElement).toHaveClass('ob__next');
    await user.keyboard('{Enter}');
    await user.click(screen.getByRole('button', { name: '跳过' }));
    expect(document.activeElement).toBe(screen.getByRole('heading', { level: 1 }));
  });
});
