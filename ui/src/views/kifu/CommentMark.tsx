import { type ReactNode, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { kifuText } from "../../messages/kifuText";

// A text with the dot that says its node has a comment; hovering the text shows the comment above
// it after 300 ms. The comment is the record's own text and is only ever shown as text.

const TOOLTIP_DELAY_MS = 300;

export function CommentTooltip({ comment, children, className }: { comment: string | null; children: ReactNode; className?: string }) {
  const anchor = useRef<HTMLSpanElement>(null);
  const [at, setAt] = useState<{ left: number; bottom: number } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancel = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => cancel, []);
  const enter = () => {
    if (!comment) return;
    cancel();
    timer.current = setTimeout(() => {
      const box = anchor.current?.getBoundingClientRect();
      if (box) setAt({ left: box.left, bottom: window.innerHeight - box.top + 6 });
    }, TOOLTIP_DELAY_MS);
  };
  const leave = () => {
    cancel();
    setAt(null);
  };
  return (
    <span ref={anchor} className={className} onPointerEnter={enter} onPointerLeave={leave}>
      {children}
      {comment &&
        at &&
        createPortal(
          <div className="comment-tooltip" role="tooltip" style={{ left: at.left, bottom: at.bottom }}>
            {comment}
          </div>,
          document.body,
        )}
    </span>
  );
}

export function CommentMark({ text, comment }: { text: string; comment: string | null | undefined }) {
  return (
    <span className="comment-mark">
      <span className="comment-dot-slot">
        {comment ? <span className="comment-dot" role="img" aria-label={kifuText.hasComment} /> : null}
      </span>
      <CommentTooltip comment={comment ?? null} className="comment-mark-text">
        {text}
      </CommentTooltip>
    </span>
  );
}
