// The served URLs of the built-in pictures and sounds, imported one by one so the build names each
// file by its content hash and keeps the table in the main script.

import board0 from "../assets/images/board/board-0.png?url";
import board10 from "../assets/images/board/board-10.png?url";
import board20 from "../assets/images/board/board-20.png?url";
import board30 from "../assets/images/board/board-30.png?url";
import board40 from "../assets/images/board/board-40.png?url";
import board50 from "../assets/images/board/board-50.png?url";
import board60 from "../assets/images/board/board-60.png?url";
import board70 from "../assets/images/board/board-70.png?url";
import board80 from "../assets/images/board/board-80.png?url";
import board90 from "../assets/images/board/board-90.png?url";
import board100 from "../assets/images/board/board-100.png?url";
import pieces0 from "../assets/images/pieces/pieces-0.png?url";
import pieces10 from "../assets/images/pieces/pieces-10.png?url";
import pieces20 from "../assets/images/pieces/pieces-20.png?url";
import pieces30 from "../assets/images/pieces/pieces-30.png?url";
import pieces40 from "../assets/images/pieces/pieces-40.png?url";
import pieces50 from "../assets/images/pieces/pieces-50.png?url";
import pieces60 from "../assets/images/pieces/pieces-60.png?url";
import pieces70 from "../assets/images/pieces/pieces-70.png?url";
import pieces80 from "../assets/images/pieces/pieces-80.png?url";
import pieces90 from "../assets/images/pieces/pieces-90.png?url";
import pieces100 from "../assets/images/pieces/pieces-100.png?url";
import standl0 from "../assets/images/stand/standl-0.png?url";
import standl10 from "../assets/images/stand/standl-10.png?url";
import standl20 from "../assets/images/stand/standl-20.png?url";
import standl30 from "../assets/images/stand/standl-30.png?url";
import standl40 from "../assets/images/stand/standl-40.png?url";
import standl50 from "../assets/images/stand/standl-50.png?url";
import standl60 from "../assets/images/stand/standl-60.png?url";
import standl70 from "../assets/images/stand/standl-70.png?url";
import standl80 from "../assets/images/stand/standl-80.png?url";
import standl90 from "../assets/images/stand/standl-90.png?url";
import standl100 from "../assets/images/stand/standl-100.png?url";
import standr0 from "../assets/images/stand/standr-0.png?url";
import standr10 from "../assets/images/stand/standr-10.png?url";
import standr20 from "../assets/images/stand/standr-20.png?url";
import standr30 from "../assets/images/stand/standr-30.png?url";
import standr40 from "../assets/images/stand/standr-40.png?url";
import standr50 from "../assets/images/stand/standr-50.png?url";
import standr60 from "../assets/images/stand/standr-60.png?url";
import standr70 from "../assets/images/stand/standr-70.png?url";
import standr80 from "../assets/images/stand/standr-80.png?url";
import standr90 from "../assets/images/stand/standr-90.png?url";
import standr100 from "../assets/images/stand/standr-100.png?url";
import box0 from "../assets/images/stand/box-0.png?url";
import box10 from "../assets/images/stand/box-10.png?url";
import box20 from "../assets/images/stand/box-20.png?url";
import box30 from "../assets/images/stand/box-30.png?url";
import box40 from "../assets/images/stand/box-40.png?url";
import box50 from "../assets/images/stand/box-50.png?url";
import box60 from "../assets/images/stand/box-60.png?url";
import box70 from "../assets/images/stand/box-70.png?url";
import box80 from "../assets/images/stand/box-80.png?url";
import box90 from "../assets/images/stand/box-90.png?url";
import box100 from "../assets/images/stand/box-100.png?url";
import bgWhite from "../assets/images/misc/bg-white.jpg?url";
import greenHead from "../assets/images/misc/green_head.png?url";
import orangeHead from "../assets/images/misc/orange_head.png?url";
import numbers from "../assets/images/misc/numbers.png?url";
import komaoto1 from "../assets/sounds/komaoto1.mp3?url";
import komaoto2 from "../assets/sounds/komaoto2.mp3?url";
import komaoto3 from "../assets/sounds/komaoto3.mp3?url";

export const boardImages: Readonly<Record<string, string>> = {
  "/src/assets/images/board/board-0.png": board0,
  "/src/assets/images/board/board-10.png": board10,
  "/src/assets/images/board/board-20.png": board20,
  "/src/assets/images/board/board-30.png": board30,
  "/src/assets/images/board/board-40.png": board40,
  "/src/assets/images/board/board-50.png": board50,
  "/src/assets/images/board/board-60.png": board60,
  "/src/assets/images/board/board-70.png": board70,
  "/src/assets/images/board/board-80.png": board80,
  "/src/assets/images/board/board-90.png": board90,
  "/src/assets/images/board/board-100.png": board100,
};
export const piecesImages: Readonly<Record<string, string>> = {
  "/src/assets/images/pieces/pieces-0.png": pieces0,
  "/src/assets/images/pieces/pieces-10.png": pieces10,
  "/src/assets/images/pieces/pieces-20.png": pieces20,
  "/src/assets/images/pieces/pieces-30.png": pieces30,
  "/src/assets/images/pieces/pieces-40.png": pieces40,
  "/src/assets/images/pieces/pieces-50.png": pieces50,
  "/src/assets/images/pieces/pieces-60.png": pieces60,
  "/src/assets/images/pieces/pieces-70.png": pieces70,
  "/src/assets/images/pieces/pieces-80.png": pieces80,
  "/src/assets/images/pieces/pieces-90.png": pieces90,
  "/src/assets/images/pieces/pieces-100.png": pieces100,
};
export const standlImages: Readonly<Record<string, string>> = {
  "/src/assets/images/stand/standl-0.png": standl0,
  "/src/assets/images/stand/standl-10.png": standl10,
  "/src/assets/images/stand/standl-20.png": standl20,
  "/src/assets/images/stand/standl-30.png": standl30,
  "/src/assets/images/stand/standl-40.png": standl40,
  "/src/assets/images/stand/standl-50.png": standl50,
  "/src/assets/images/stand/standl-60.png": standl60,
  "/src/assets/images/stand/standl-70.png": standl70,
  "/src/assets/images/stand/standl-80.png": standl80,
  "/src/assets/images/stand/standl-90.png": standl90,
  "/src/assets/images/stand/standl-100.png": standl100,
};
export const standrImages: Readonly<Record<string, string>> = {
  "/src/assets/images/stand/standr-0.png": standr0,
  "/src/assets/images/stand/standr-10.png": standr10,
  "/src/assets/images/stand/standr-20.png": standr20,
  "/src/assets/images/stand/standr-30.png": standr30,
  "/src/assets/images/stand/standr-40.png": standr40,
  "/src/assets/images/stand/standr-50.png": standr50,
  "/src/assets/images/stand/standr-60.png": standr60,
  "/src/assets/images/stand/standr-70.png": standr70,
  "/src/assets/images/stand/standr-80.png": standr80,
  "/src/assets/images/stand/standr-90.png": standr90,
  "/src/assets/images/stand/standr-100.png": standr100,
};
export const boxImages: Readonly<Record<string, string>> = {
  "/src/assets/images/stand/box-0.png": box0,
  "/src/assets/images/stand/box-10.png": box10,
  "/src/assets/images/stand/box-20.png": box20,
  "/src/assets/images/stand/box-30.png": box30,
  "/src/assets/images/stand/box-40.png": box40,
  "/src/assets/images/stand/box-50.png": box50,
  "/src/assets/images/stand/box-60.png": box60,
  "/src/assets/images/stand/box-70.png": box70,
  "/src/assets/images/stand/box-80.png": box80,
  "/src/assets/images/stand/box-90.png": box90,
  "/src/assets/images/stand/box-100.png": box100,
};
export const miscImages = { bgWhite, greenHead, orangeHead, numbers } as const;
export const pieceSoundUrls = [komaoto1, komaoto2, komaoto3] as const;
