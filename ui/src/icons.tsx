export interface BrandIconDef {
  color: string;
  viewBox: string;
  fillRule?: 'nonzero' | 'evenodd';
  path: string;
}

// Single-path marks; holes are cut by reversed winding (nonzero) or by the even-odd rule.
export const brandIcons: Record<string, BrandIconDef> = {
  claude: {
    color: '#D97757',
    viewBox: '0 0 24 24',
    path: 'M12 1L12.8 9.01L16.8 3.69L14.19 9.81L21.53 6.5L14.99 11.2L21.6 12L14.99 12.8L21.53 17.5L14.19 14.19L16.8 20.31L12.8 14.99L12 23L11.2 14.99L7.2 20.31L9.81 14.19L2.47 17.5L9.01 12.8L2.4 12L9.01 11.2L2.47 6.5L9.81 9.81L7.2 3.69L11.2 9.01Z',
  },
  pi: {
    color: '#111111',
    viewBox: '0 0 800 800',
    fillRule: 'evenodd',
    path: 'M200 40H600Q760 40 760 200V600Q760 760 600 760H200Q40 760 40 600V200Q40 40 200 40ZM200 230H600V320H550V520Q550 560 590 560V600Q470 610 470 520V320H370Q360 500 300 600H220Q290 480 290 320H200Z',
  },
  clash: {
    color: '#C060E0',
    viewBox: '0 0 512 512',
    fillRule: 'evenodd',
    path: 'M96 120L176 196Q256 170 336 196L416 120L430 290Q430 440 256 450Q82 440 82 290ZM164 300A26 26 0 1 0 216 300A26 26 0 1 0 164 300ZM296 300A26 26 0 1 0 348 300A26 26 0 1 0 296 300ZM240 350H272L256 368Z',
  },
  vscode: {
    color: '#23A9F2',
    viewBox: '0 0 512 512',
    path: 'M368 24L488 82L488 430L368 488L160 298L74 364L24 338L24 300L84 256L24 212L24 174L74 148L160 214ZM248 256L368 360L368 152Z',
  },
  vlc: {
    color: '#FF8800',
    viewBox: '0 0 24 24',
    path: 'M10.6 2.5Q12 1.6 13.4 2.5L14.6 7H9.4ZM9 8.6H15L16.2 13H7.8ZM7.4 14.6H16.6L17.7 18.6H6.3ZM4 19.2H20Q21 19.2 21 20.2V21.4Q21 22.4 20 22.4H4Q3 22.4 3 21.4V20.2Q3 19.2 4 19.2Z',
  },
  steam: {
    color: '#171A21',
    viewBox: '0 0 88.6 89.3',
    path: 'M0.3 44.65A44 44 0 1 1 88.3 44.65A44 44 0 1 1 0.3 44.65ZM47.5 29.5A12.5 12.5 0 1 0 72.5 29.5A12.5 12.5 0 1 0 47.5 29.5ZM52.5 29.5A7.5 7.5 0 1 1 67.5 29.5A7.5 7.5 0 1 1 52.5 29.5ZM19.5 61.5A9 9 0 1 0 37.5 61.5A9 9 0 1 0 19.5 61.5ZM23 61.5A5.5 5.5 0 1 1 34 61.5A5.5 5.5 0 1 1 23 61.5ZM37.31 57.54L53.73 40.86L48.74 35.95L32.32 52.63Z',
  },
  deepseek: {
    color: '#4D6BFE',
    viewBox: '0 0 24 24',
    path: 'M2 11.5C2 7.5 6 5.5 10 6.5C13.5 7.4 15.5 10 17 11.5C18 9.5 19.5 7.5 22 7C21 9 20.5 11 21 13C19.5 12.8 18.5 13.5 18 14.5C16.5 18 13 19.5 9.5 19C5 18.5 2 15.5 2 11.5ZM5.5 10.5A1 1 0 1 0 7.5 10.5A1 1 0 1 0 5.5 10.5Z',
  },
  git: {
    color: '#F05033',
    viewBox: '0 0 24 24',
    path: 'M10.8 2.2Q12 1 13.2 2.2L21.8 10.8Q23 12 21.8 13.2L13.2 21.8Q12 23 10.8 21.8L2.2 13.2Q1 12 2.2 10.8ZM9.1 8.6A1.9 1.9 0 1 0 12.9 8.6A1.9 1.9 0 1 0 9.1 8.6ZM9.1 16.6A1.9 1.9 0 1 0 12.9 16.6A1.9 1.9 0 1 0 9.1 16.6ZM13.7 12.6A1.9 1.9 0 1 0 17.5 12.6A1.9 1.9 0 1 0 13.7 12.6ZM10.25 10.5L10.25 14.7L11.75 14.7L11.75 10.5ZM11.94 10.41L13.67 11.92L14.66 10.79L12.93 9.28ZM7.77 6.43L9.13 7.79L10.19 6.73L8.83 5.37Z',
  },
  github: {
    color: '#181717',
    viewBox: '0 0 16 16',
    path: 'M0 8A8 8 0 1 1 16 8A8 8 0 1 1 0 8ZM9.9 15.4L9.9 13L10.8 12.6L11.7 11.6L12.1 10L11.9 8.3L11.4 7.4L11.5 5.6L11.1 4.5L9.6 5.1L8.7 5.6L8 5.5L7.3 5.6L6.4 5.1L4.9 4.5L4.5 5.6L4.6 7.4L4.1 8.3L3.9 10L4.3 11.6L5.2 12.6L6.1 13.1L5.4 13.5L4.6 13.5L3.9 12.9L3.3 12.7L3.9 13.7L5 14.4L6.1 14.2L6.1 15.4Z',
  },
  'windows-terminal': {
    color: '#4CC2FF',
    viewBox: '0 0 24 24',
    path: 'M3.5 3H20.5Q23 3 23 5.5V18.5Q23 21 20.5 21H3.5Q1 21 1 18.5V5.5Q1 3 3.5 3ZM2.5 6.9L21.5 6.9L21.5 6.2L2.5 6.2ZM8.5 12.4L5.5 15.4L7 16.8L11.4 12.4L7 8L5.5 9.4ZM12.5 16.9L18.5 16.9L18.5 15.2L12.5 15.2Z',
  },
  docker: {
    color: '#2560FF',
    viewBox: '0 0 340 268',
    path: 'M12 140H292C296 130 302 122 306 116C314 126 326 130 338 128C338 146 330 156 316 160C300 212 240 252 150 252C70 252 16 210 12 140ZM77 196A9 9 0 1 0 95 196A9 9 0 1 0 77 196ZM38 100L74 100L74 134L38 134ZM80 100L116 100L116 134L80 134ZM122 100L158 100L158 134L122 134ZM164 100L200 100L200 134L164 134ZM206 100L242 100L242 134L206 134ZM80 60L116 60L116 94L80 94ZM122 60L158 60L158 94L122 94ZM164 60L200 60L200 94L164 94ZM164 20L200 20L200 54L164 54Z',
  },
  uv: {
    color: '#C33FDD',
    viewBox: '0 0 24 24',
    fillRule: 'evenodd',
    path: 'M7.5 1.5A6 6 0 0 0 1.5 7.5V16.5A6 6 0 0 0 7.5 22.5H16.5A6 6 0 0 0 22.5 16.5V7.5A6 6 0 0 0 16.5 1.5H7.5ZM6 5.5V18.5H18V5.5H15V15H9V5.5Z',
  },
  'volume-keys': {
    color: '#0D9488',
    viewBox: '0 0 24 24',
    fillRule: 'evenodd',
    path: 'M7.5 1.5A6 6 0 0 0 1.5 7.5V16.5A6 6 0 0 0 7.5 22.5H16.5A6 6 0 0 0 22.5 16.5V7.5A6 6 0 0 0 16.5 1.5H7.5ZM6.86 9.45V14.55H10.26L14.51 18.8V5.2L10.26 9.45H6.86ZM17.67 7.9A5 5 0 0 1 17.67 16.1L16.52 14.46A3 3 0 0 0 16.52 9.54Z',
  },
};

export function BrandIcon({ def, size }: { def: BrandIconDef; size: number }) {
  const rule = def.fillRule ?? 'nonzero';
  return (
    <svg width={size} height={size} viewBox={def.viewBox} fill={def.color} role="img" aria-hidden="true">
      <path d={def.path} fillRule={rule} clipRule={rule} />
    </svg>
  );
}

export function ToolIcon({ icon, size }: { icon: string; size: number }) {
  if (icon.startsWith('/')) {
    return <img src={icon} alt="" width={size} height={size} style={{ objectFit: 'contain' }} />;
  }
  const def = Object.hasOwn(brandIcons, icon) ? brandIcons[icon] : undefined;
  if (def) return <BrandIcon def={def} size={size} />;
  return <span aria-hidden="true">{icon}</span>;
}
