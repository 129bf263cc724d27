import { useEffect, useState } from "react";

// False until the page has drawn the frame this component first rendered in. The window's parts
// that wait on it are rendered in a task of their own after that frame, so that no one task renders
// and lays out the whole window. A page the browser does not draw (a hidden tab) gets no frames: it
// stops waiting after a while.
export function useFirstFrameDrawn(): boolean {
  const [drawn, setDrawn] = useState(false);
  useEffect(() => {
    let afterFrame: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      afterFrame = setTimeout(() => setDrawn(true), 0);
    });
    const hidden = setTimeout(() => setDrawn(true), 1000);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(afterFrame);
      clearTimeout(hidden);
    };
  }, []);
  return drawn;
}
