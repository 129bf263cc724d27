// Line icons of the explorer's rows, drawn in the text colour.

const common = {
  viewBox: "0 0 16 16",
  width: 14,
  height: 14,
  fill: "none",
  stroke: "currentColor",
  strokeWidth: 1.3,
  strokeLinejoin: "round" as const,
  "aria-hidden": true,
};

export function FolderIcon() {
  return (
    <svg {...common}>
      <path d="M1.5 4.5v8h13v-6.5h-6.5l-1.5-1.5z" />
    </svg>
  );
}

export function FileIcon() {
  return (
    <svg {...common}>
      <path d="M3.5 1.5h6l3 3v10h-9z M9.5 1.5v3h3" />
    </svg>
  );
}
