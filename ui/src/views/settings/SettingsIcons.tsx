// Line icons of the settings dialog, drawn in the text colour at the size their place asks for.

import { LineIcon } from "../common/LineIcon";

function icon(size: number, paths: string) {
  return (
    <LineIcon size={size}>
      <path d={paths} />
    </LineIcon>
  );
}

type Size = { size?: number };

export const GearIcon = ({ size = 14 }: Size) =>
  icon(
    size,
    "M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6z M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z",
  );
export const PaletteIcon = ({ size = 14 }: Size) =>
  icon(
    size,
    "M12 22a10 10 0 1 1 10-10c0 2.8-2.2 4-4 4h-2a2 2 0 0 0-1.5 3.3A1.6 1.6 0 0 1 12 22z M7.5 10.5h.01 M10.5 6.5h.01 M15.5 7.5h.01 M17.5 11.5h.01",
  );
export const ChipIcon = ({ size = 14 }: Size) =>
  icon(size, "M6 6h12v12H6z M9 9h6v6H9z M9 2v4 M15 2v4 M9 18v4 M15 18v4 M2 9h4 M2 15h4 M18 9h4 M18 15h4");
export const WrenchIcon = ({ size = 14 }: Size) =>
  icon(size, "M14.7 6.3a4 4 0 0 0 5.3 5.3L13 18.6a2.1 2.1 0 0 1-3-3z M14.7 6.3 17 4a4 4 0 0 0-5.3 5.3L4 17l3 3");
export const PlusIcon = ({ size = 14 }: Size) => icon(size, "M12 5v14 M5 12h14");
export const TrashIcon = ({ size = 14 }: Size) =>
  icon(size, "M3 6h18 M8 6V4h8v2 M19 6l-1 14H6L5 6 M10 11v6 M14 11v6");
export const CopyIcon = ({ size = 14 }: Size) =>
  icon(size, "M9 9h11v11H9z M5 15H4V4h11v1");
export const LockIcon = ({ size = 14 }: Size) =>
  icon(size, "M5 11h14v10H5z M8 11V7a4 4 0 0 1 8 0v4");
export const AlertCircleIcon = ({ size = 14 }: Size) =>
  icon(size, "M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z M12 8v4 M12 16h.01");
export const WarningIcon = ({ size = 14 }: Size) =>
  icon(size, "M10.3 3.9 1.8 18a2 2 0 0 0 1.7 3h17a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0z M12 9v4 M12 17h.01");
export const ExternalLinkIcon = ({ size = 12 }: Size) =>
  icon(size, "M15 3h6v6 M10 14 21 3 M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6");
export const ResetIcon = ({ size = 14 }: Size) => icon(size, "M3 12a9 9 0 1 0 3-6.7L3 8 M3 3v5h5");
