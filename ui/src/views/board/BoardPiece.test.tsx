// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { boardLayout } from "../../board/geometry";
import type { SpriteSheet } from "../../board/images";
import { mount } from "../kifu/domTestKit";
import { BoardPiece, type Glide } from "./BoardPiece";

// The moved piece's glide: the piece on the board hides while its copy on the glide layer is moved
// by the browser's animation (stood in for here: the page under test runs no animations), and the
// piece keeps its element from step to step.

type Started = { keyframes: Keyframe[]; options: KeyframeAnimationOptions; animation: FakeAnimation };
type FakeAnimation = { playState: string; onfinish: (() => void) | null; oncancel: (() => void) | null; cancel(): void; finish(): void };

const sheet = { path: "/pieces.png", width: 800, height: 400 } as unknown as SpriteSheet;
const kings = { black_is_gyoku: true, white_is_gyoku: false } as never;
const rect = { x: 100, y: 200, width: 40, height: 44 };
const scale = 2;
// Where the layer, of the piece's size and centred on the board's box, stands for a rectangle at (x, y).
const placeOf = (x: number, y: number) =>
  `translate(${(x + rect.width / 2 - boardLayout.totalWidth / 2) * scale}px, ${(y + rect.height / 2 - boardLayout.totalHeight / 2 + 0.1) * scale}px)`;

let started: Started[] = [];
let layer: SVGSVGElement;
beforeEach(() => {
  started = [];
  layer = document.createElementNS("http://www.w3.org/2000/svg", "svg");
  document.body.appendChild(layer);
  const running = () => started.filter((s) => s.animation.playState === "running").map((s) => s.animation);
  Object.assign(layer, {
    animate(keyframes: Keyframe[], options: KeyframeAnimationOptions) {
      const animation: FakeAnimation = {
        playState: "running",
        onfinish: null,
        oncancel: null,
        cancel() {
          if (this.playState !== "running") return;
          this.playState = "idle";
          this.oncancel?.();
        },
        finish() {
          this.playState = "finished";
          this.onfinish?.();
        },
      };
      started.push({ keyframes, options, animation });
      return animation;
    },
    getAnimations: running,
  });
});
afterEach(() => {
  layer.remove();
  vi.restoreAllMocks();
});

const glide = (token: string, from = { x: 20, y: 30 }, durationMs = 150): Glide => ({
  fromX: from.x,
  fromY: from.y,
  durationMs,
  token,
  scale,
  layer,
});
const piece = (props: { glide?: Glide; x?: number; y?: number } = {}) => (
  <svg>
    <BoardPiece pieceType="Rook" color="Black" {...rect} x={props.x ?? rect.x} y={props.y ?? rect.y} sheet={sheet} kings={kings} target="t" glide={props.glide} />
  </svg>
);
const onBoard = (host: HTMLElement) => host.querySelector<SVGGElement>("[data-piece]")!;

describe("the moved piece's glide", () => {
  it("hides the piece on the board and glides its copy on the layer from the start to its rectangle, then shows the piece", () => {
    const view = mount(piece({ glide: glide("step-1") }));
    expect(started).toHaveLength(1);
    expect(started[0].keyframes).toEqual([{ transform: placeOf(20, 30) }, { transform: placeOf(rect.x, rect.y) }]);
    expect(started[0].options.duration).toBe(150);
    expect(onBoard(view.host).style.visibility).toBe("hidden");
    expect(layer.style.display).toBe("block");
    // The copy is the piece, drawn over its own rectangle in the layer's view.
    expect(layer.getAttribute("viewBox")).toBe(`${rect.x} ${rect.y} ${rect.width} ${rect.height}`);
    expect(layer.querySelector("image")?.getAttribute("href")).toBe(sheet.path);
    started[0].animation.finish();
    expect(onBoard(view.host).style.visibility).toBe("");
    expect(layer.style.display).toBe("");
    view.unmount();
  });

  it("starts again for each new step, not for a drawing of the same one, and keeps the piece's element", () => {
    const view = mount(piece({ glide: glide("step-1") }));
    const element = onBoard(view.host);
    view.rerender(piece({ glide: glide("step-1") }));
    expect(started).toHaveLength(1);
    view.rerender(piece({ glide: glide("step-2", { x: 60, y: 70 }), x: 300, y: 400 }));
    expect(started).toHaveLength(2);
    expect(started[0].animation.playState).toBe("idle");
    expect(started[1].keyframes).toEqual([{ transform: placeOf(60, 70) }, { transform: placeOf(300, 400) }]);
    expect(onBoard(view.host)).toBe(element);
    expect(onBoard(view.host).style.visibility).toBe("hidden");
    view.unmount();
  });

  it.each([
    ["the glide's time is zero", glide("step-1", { x: 20, y: 30 }, 0)],
    ["the piece starts where it ends", glide("step-1", { x: rect.x, y: rect.y })],
    ["the piece is not the moved one", undefined],
  ])("draws the piece at once where %s", (_case, given) => {
    const view = mount(piece({ glide: given }));
    expect(started).toHaveLength(0);
    expect(onBoard(view.host).style.visibility).toBe("");
    expect(layer.style.display).toBe("");
    view.unmount();
  });

  // The pieces' effects run in the order of the pieces: the one that lost its glide may come first
  // or after the one that starts gliding.
  it.each([
    ["before", false],
    ["after", true],
  ])("shows a piece whose glide another step ended (coming %s it), and leaves the layer to the piece gliding now", (_order, reversed) => {
    const pieces = (gliding: "a" | "b", token: string) => {
      const both = [
        <BoardPiece key="a" pieceType="Rook" color="Black" {...rect} sheet={sheet} kings={kings} target="a" glide={gliding === "a" ? glide(token) : undefined} />,
        <BoardPiece key="b" pieceType="Pawn" color="White" {...rect} x={10} sheet={sheet} kings={kings} target="b" glide={gliding === "b" ? glide(token) : undefined} />,
      ];
      return <svg>{reversed ? both.reverse() : both}</svg>;
    };
    const view = mount(pieces("a", "step-1"));
    view.rerender(pieces("b", "step-2"));
    const shown = (target: string) => view.host.querySelector<SVGGElement>(`[data-piece="${target}"]`)!.style.visibility;
    expect(shown("a")).toBe("");
    expect(shown("b")).toBe("hidden");
    expect(started[0].animation.playState).toBe("idle");
    expect(started[1].animation.playState).toBe("running");
    expect(layer.style.display).toBe("block");
    expect(layer.querySelectorAll("image")).toHaveLength(1);
    view.unmount();
  });
});
