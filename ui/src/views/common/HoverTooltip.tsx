import type { ReactNode } from "react";

// A tooltip below its control, shown after a short hover or while the control has focus; the
// wrapper also takes the hover of a disabled button, which gets no pointer events of its own.
// `align` puts it under the control's middle, or flush with its right edge near a pane's border.
export function HoverTooltip({
  text,
  children,
  align = "center",
  testId,
}: {
  text: string | null | undefined;
  children: ReactNode;
  align?: "center" | "end";
  testId?: string;
}) {
  if (!text) return <>{children}</>;
  return (
    <span className="hover-tooltip-anchor" data-testid={testId}>
      {children}
      <span role="tooltip" className="hover-tooltip" data-align={align}>
        {text}
      </span>
    </span>
  );
}
