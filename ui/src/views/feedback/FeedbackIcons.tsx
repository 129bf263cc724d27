import { LineIcon } from "../common/LineIcon";

// The line icons of the feedback dialog, the preview and the crash screen.

type Size = { size: number };

export const CloseIcon = ({ size }: Size) => (
  <LineIcon size={size}>
    <path d="M18 6 6 18 M6 6l12 12" />
  </LineIcon>
);

export const LoaderIcon = ({ size }: Size) => (
  <span className="spin feedback-loader" aria-hidden="true">
    <LineIcon size={size}>
      <path d="M21 12a9 9 0 1 1-6.219-8.56" />
    </LineIcon>
  </span>
);

export const InfoIcon = ({ size }: Size) => (
  <LineIcon size={size}>
    <circle cx="12" cy="12" r="10" />
    <path d="M12 16v-4 M12 8h.01" />
  </LineIcon>
);

export const ChevronRightIcon = ({ size }: Size) => (
  <LineIcon size={size}>
    <path d="m9 18 6-6-6-6" />
  </LineIcon>
);
