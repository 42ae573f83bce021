// bench/FirstBoard.js: the watch of the page's start-up (bench/WebBench.sh puts it first in the
// page's head, before Qt's loader). Qt for WebAssembly draws each window into a canvas of its
// own with putImageData; after each such drawing the watch looks in that canvas for a board: a
// white cell of 107 x 80 pixels at the bottom right, with a cell of picture to its left. The
// first time it finds one it asks its own server for /first-board?ms=...&wasm=..., the time
// since the page was asked for and when the program's .wasm had come, which the server's log
// shows; nothing is stored.
(() => {
  const cellWidth = 107, cellHeight = 80;
  const white = (data, width, x, y) => {
    const i = (y * width + x) * 4;
    return data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255;
  };
  const hasBoard = (canvas) => {
    const { width, height } = canvas;
    if (width < 3 * cellWidth || height < 3 * cellHeight)
      return false;
    const data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    for (let y = 1; y + cellHeight <= height; ++y)
      for (let x = 2 * cellWidth; x + cellWidth <= width; ++x) {
        if (!white(data, width, x, y) || white(data, width, x - 1, y) || white(data, width, x, y - 1))
          continue;
        let blank = true;
        for (let row = y; row < y + cellHeight && blank; ++row)
          for (let column = x; column < x + cellWidth && blank; ++column)
            blank = white(data, width, column, row);
        if (!blank)
          continue;
        // The cell to its left shows a picture: more than one colour.
        const first = ((y * width) + x - cellWidth) * 4;
        for (let row = y; row < y + cellHeight; ++row)
          for (let column = x - cellWidth; column < x; ++column) {
            const i = (row * width + column) * 4;
            if (data[i] !== data[first] || data[i + 1] !== data[first + 1] || data[i + 2] !== data[first + 2])
              return true;
          }
      }
    return false;
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let found = false;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (found || !hasBoard(this.canvas))
      return;
    found = true;
    const ms = performance.now();
    const wasm = performance.getEntriesByType("resource").find((entry) => entry.name.endsWith(".wasm"));
    fetch(`first-board?ms=${ms.toFixed(1)}&wasm=${wasm ? wasm.responseEnd.toFixed(1) : ""}`).catch(() => {});
  };
})();
