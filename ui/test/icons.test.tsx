import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { brandIcons, ToolIcon } from '../src/icons';
import { tools } from './flows';

describe('ToolIcon', () => {
  it('draws an image path as an image', () => {
    const { container } = render(<ToolIcon icon="/icons/wsl.png" size={30} />);
    const img = container.querySelector('img')!;
    expect(img).toHaveAttribute('src', '/icons/wsl.png');
    expect(img).toHaveAttribute('alt', '');
    expect(img).toHaveAttribute('width', '30');
    expect(img).toHaveAttribute('height', '30');
    expect(img.style.objectFit).toBe('contain');
  });

  it.each([
    ['docker', '#2560FF', '0 0 340 268', 'nonzero'],
    ['uv', '#C33FDD', '0 0 24 24', 'evenodd'],
    ['steam', '#171A21', '0 0 88.6 89.3', 'nonzero'],
    ['pi', '#111111', '0 0 800 800', 'evenodd'],
  ])('draws the %s key as its vector icon', (key, color, viewBox, rule) => {
    const { container } = render(<ToolIcon icon={key} size={30} />);
    const svg = container.querySelector('svg')!;
    expect(svg).toHaveAttribute('fill', color);
    expect(svg).toHaveAttribute('viewBox', viewBox);
    expect(svg).toHaveAttribute('width', '30');
    expect(svg).toHaveAttribute('role', 'img');
    expect(svg).toHaveAttribute('aria-hidden', 'true');
    const paths = svg.querySelectorAll('path');
    expect(paths).toHaveLength(1);
    expect(paths[0]).toHaveAttribute('fill-rule', rule);
    expect(paths[0]).toHaveAttribute('clip-rule', rule);
    expect(paths[0]).toHaveAttribute('d', brandIcons[key].path);
  });

  it.each(['🦀', 'toString', 'unknown-key'])('draws %s as plain text', (icon) => {
    const { container } = render(<ToolIcon icon={icon} size={30} />);
    expect(container.querySelector('svg, img')).toBeNull();
    expect(container.firstElementChild).toHaveTextContent(icon);
    expect(container.firstElementChild).toHaveAttribute('aria-hidden', 'true');
  });

  it('has the thirteen marks, covering every catalogue icon that is not an image', () => {
    expect(Object.keys(brandIcons).sort()).toEqual(
      ['claude', 'pi', 'clash', 'vscode', 'vlc', 'steam', 'deepseek', 'git', 'github', 'windows-terminal', 'docker', 'uv', 'volume-keys'].sort(),
    );
    for (const tool of tools) {
      if (!tool.icon.startsWith('/')) expect(brandIcons).toHaveProperty([tool.icon]);
    }
  });
});
