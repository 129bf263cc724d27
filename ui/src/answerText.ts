// An answer's value text held as pieces of the texts the page received, each a range of its source
// text, which carries a number of its own. A difference from the answer before (bridge.ts) is taken
// up by placing the pieces it copies, without building the whole text: on a long record that text is
// megabytes, and a step changes a few kilobytes of it. And a part that was carried over is known by
// where it came from, so a reader that kept its value needs neither the text nor a comparison of it.
//
//   const answer = AnswerText.of(text);        // one piece: the whole text
//   answer.slice(10, 20);                      // a range as a string
//   answer.indexOf('"items":', 0);             // found across the pieces
//   answer.whereIs(origin);                    // where a range of an earlier answer now stands
//   String(answer);                            // the whole text (built once; the pieces then refer to it)
//
// A long record's text is never built whole on the way (the page would spend one long task on it):
// a reader finds, compares and parses its parts piece by piece.

export type TextPiece = { readonly source: string; readonly id: number; readonly from: number; readonly to: number };

let lastSourceId = 0;

// A difference that cuts a long text into more pieces than this is built whole instead: finding a
// place stays cheap, and no source is held for the sake of a few characters.
const MOST_PIECES = 256;

export class AnswerText {
  private pieces: readonly TextPiece[];
  private starts: number[];
  readonly length: number;

  private constructor(pieces: readonly TextPiece[]) {
    this.pieces = pieces;
    this.starts = [];
    let at = 0;
    for (const piece of pieces) {
      this.starts.push(at);
      at += piece.to - piece.from;
    }
    this.length = at;
  }

  static of(text: string): AnswerText {
    return AnswerText.ofPieces([text]);
  }

  // The texts one after another, each a piece of its own (a long answer sent in pieces).
  static ofPieces(texts: readonly string[]): AnswerText {
    return new AnswerText(texts.filter((text) => text.length > 0).map((text) => ({ source: text, id: ++lastSourceId, from: 0, to: text.length })));
  }

  // The text made of `parts`: a range of `base` ([start, length]) or new text (a string). Throws
  // where a range reaches past the base.
  static joined(base: AnswerText, parts: readonly ([number, number] | string)[]): AnswerText {
    const pieces: TextPiece[] = [];
    const add = (piece: TextPiece) => {
      if (piece.to === piece.from) return;
      const last = pieces[pieces.length - 1];
      if (last && last.id === piece.id && last.to === piece.from) pieces[pieces.length - 1] = { ...last, to: piece.to };
      else pieces.push(piece);
    };
    for (const part of parts) {
      if (typeof part === "string") {
        add({ source: part, id: ++lastSourceId, from: 0, to: part.length });
        continue;
      }
      const [start, length] = part;
      if (start < 0 || length < 0 || start + length > base.length) throw new Error("an answer's difference reaches past the text it is told from");
      for (const piece of base.piecesOf(start, start + length)) add(piece);
    }
    const answer = new AnswerText(pieces);
    if (pieces.length > MOST_PIECES) answer.toString();
    return answer;
  }

  // The whole text. Built once, after which the answer is that one piece: what is found in it later
  // (and what a difference copies from it) refers to the built text.
  toString(): string {
    const only = this.pieces.length === 1 ? this.pieces[0] : null;
    if (only && only.from === 0 && only.to === only.source.length) return only.source;
    const text = this.pieces.map((piece) => piece.source.slice(piece.from, piece.to)).join("");
    this.pieces = [{ source: text, id: ++lastSourceId, from: 0, to: text.length }];
    this.starts = [0];
    return text;
  }

  slice(start: number, end: number): string {
    const from = Math.max(0, start);
    const to = Math.min(this.length, end);
    if (to <= from) return "";
    return this.piecesOf(from, to)
      .map((piece) => piece.source.slice(piece.from, piece.to))
      .join("");
  }

  // Whether the text at `at` is `text`, compared piece by piece (no long string is built).
  startsWith(text: string, at: number): boolean {
    if (at < 0 || at + text.length > this.length) return false;
    let offset = 0;
    for (const piece of this.piecesOf(at, at + text.length)) {
      const length = piece.to - piece.from;
      if (piece.source.slice(piece.from, piece.to) !== text.slice(offset, offset + length)) return false;
      offset += length;
    }
    return true;
  }

  // The first place of `needle` at or after `from`, or -1; it may straddle two pieces.
  indexOf(needle: string, from: number): number {
    for (let i = this.pieceAt(Math.max(0, from)); i < this.pieces.length; i++) {
      const piece = this.pieces[i];
      // The piece's own range only (a slice refers to its source): a small piece of a long source
      // must not search the rest of it.
      const found = piece.source.slice(piece.from, piece.to).indexOf(needle, Math.max(0, from - this.starts[i]));
      if (found >= 0) return this.starts[i] + found;
      // Across the end of this piece: its last characters and the next one's first.
      const end = this.starts[i] + piece.to - piece.from;
      const seamStart = Math.max(from, end - needle.length + 1);
      const seam = this.slice(seamStart, end + needle.length - 1).indexOf(needle);
      if (seam >= 0) return seamStart + seam;
    }
    return -1;
  }

  // [start, end) as the ranges of the sources it is made of.
  originOf(start: number, end: number): TextPiece[] {
    return this.piecesOf(start, end);
  }

  // Where a range of an earlier answer (its `originOf`) stands in this text, when this text carries
  // it over as it was: the same ranges of the same sources, one after another.
  whereIs(origin: readonly TextPiece[]): number | null {
    if (origin.length === 0) return null;
    const [first] = origin;
    for (let i = 0; i < this.pieces.length; i++) {
      const piece = this.pieces[i];
      if (piece.id !== first.id || piece.from > first.from || first.to > piece.to) continue;
      if (origin.length > 1 && first.to !== piece.to) return null;
      for (let k = 1; k < origin.length; k++) {
        const next = this.pieces[i + k];
        const wanted = origin[k];
        const last = k === origin.length - 1;
        if (!next || next.id !== wanted.id || next.from !== wanted.from || (last ? wanted.to > next.to : wanted.to !== next.to)) return null;
      }
      return this.starts[i] + first.from - piece.from;
    }
    return null;
  }

  // The index of the piece holding the character at `at`.
  private pieceAt(at: number): number {
    let low = 0;
    let high = this.pieces.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= at) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  private piecesOf(start: number, end: number): TextPiece[] {
    if (end <= start) return [];
    const out: TextPiece[] = [];
    for (let i = this.pieceAt(start); i < this.pieces.length && this.starts[i] < end; i++) {
      const piece = this.pieces[i];
      const from = piece.from + Math.max(0, start - this.starts[i]);
      const to = piece.from + Math.min(piece.to - piece.from, end - this.starts[i]);
      if (to > from) out.push({ source: piece.source, id: piece.id, from, to });
    }
    return out;
  }
}
