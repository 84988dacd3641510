// What a user sees of a tool's icon string: a logo, drawn at the size asked for, or the text itself.
import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ToolIcon } from '../src/icons';
import { tools } from './flows';

function drawn(icon: string) {
  const { container } = render(<ToolIcon icon={icon} size={30} />);
  expect(container.childElementCount).toBe(1);
  return container.firstElementChild!;
}

describe('ToolIcon', () => {
  it.each(tools.map((tool) => [tool.icon, tool.name]))(
    'draws %s, the icon of %s, as a 30 px picture that screen readers skip',
    (icon) => {
      const picture = drawn(icon);
      expect(picture.tagName.toLowerCase()).toBe(icon.startsWith('/') ? 'img' : 'svg');
      expect([picture.getAttribute('width'), picture.getAttribute('height')]).toEqual(['30', '30']);
      if (picture.tagName === 'IMG') {
        expect(picture).toHaveAttribute('src', icon);
        expect(picture).toHaveAttribute('alt', '');
      } else {
        expect(picture).toHaveAttribute('aria-hidden', 'true');
      }
    },
  );

  it.each(['🦀', 'toString', 'unknown-key'])('draws %s as its own text, which screen readers skip', (icon) => {
    const text = drawn(icon);
    expect(text.querySelector('svg, img')).toBeNull();
    expect(text).toHaveTextContent(icon);
    expect(text).toHaveAttribute('aria-hidden', 'true');
  });
});
