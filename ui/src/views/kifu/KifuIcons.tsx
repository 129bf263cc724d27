// Line icons of the record panels, drawn in the text colour.

import { LineIcon } from "../common/LineIcon";

export const ChevronRight = ({ size = 14 }: { size?: number }) => <LineIcon size={size}><path d="m9 18 6-6-6-6" /></LineIcon>;
export const ChevronDown = ({ size = 14 }: { size?: number }) => <LineIcon size={size}><path d="m6 9 6 6 6-6" /></LineIcon>;
export const ChevronUp = ({ size = 14 }: { size?: number }) => <LineIcon size={size}><path d="m18 15-6-6-6 6" /></LineIcon>;
export const Plus = ({ size = 14 }: { size?: number }) => <LineIcon size={size}><path d="M5 12h14M12 5v14" /></LineIcon>;
export const Minus = ({ size = 14 }: { size?: number }) => <LineIcon size={size}><path d="M5 12h14" /></LineIcon>;
export const Bin = ({ size = 14 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M3 6h18M8 6V4h8v2M19 6l-1 14H6L5 6M10 11v6M14 11v6" />
  </LineIcon>
);
export const Maximise = ({ size = 12 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M8 3H5a2 2 0 0 0-2 2v3M21 8V5a2 2 0 0 0-2-2h-3M3 16v3a2 2 0 0 0 2 2h3M16 21h3a2 2 0 0 0 2-2v-3" />
  </LineIcon>
);
export const ArrowRightFromLine = ({ size = 12 }: { size?: number }) => (
  <LineIcon size={size}><path d="M3 5v14M21 12H7M15 18l6-6-6-6" /></LineIcon>
);
export const ArrowDownFromLine = ({ size = 12 }: { size?: number }) => (
  <LineIcon size={size}><path d="M19 3H5M12 21V7M6 15l6 6 6-6" /></LineIcon>
);
export const ScrollText = ({ size = 20 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M15 12h-5M15 8h-5M19 17V5a2 2 0 0 0-2-2H4M8 21h12a2 2 0 0 0 2-2v-1a1 1 0 0 0-1-1H11a1 1 0 0 0-1 1v1a2 2 0 1 1-4 0V5a2 2 0 1 0-4 0v2a1 1 0 0 0 1 1h3" />
  </LineIcon>
);
export const Folder = ({ size = 20 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M20 20a2 2 0 0 0 2-2V8a2 2 0 0 0-2-2h-7.9a2 2 0 0 1-1.69-.9L9.6 3.9A2 2 0 0 0 7.93 3H4a2 2 0 0 0-2 2v13a2 2 0 0 0 2 2Z" />
  </LineIcon>
);
