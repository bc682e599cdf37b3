// SPDX-License-Identifier: MIT
// puzzle.js -- the game's rules as a player knows them, for the browser
// tests: the boards read from the picture, the cells a move flips, a solver,
// the moves a level grants and the pattern numbers the game prints. Nothing
// here asks the page's code.
'use strict';

const { pixel } = require('./harness');

// A board's red cells as a set of "column,row" bits: bit 8 * column + row of
// a BigInt, as the native tests count them.
const cellBit = (column, row) => 1n << BigInt(8 * column + row);

function inBlock(size, centre, column, row) {
    return column >= 0 && row >= 0 && column < size && row < size && Math.abs(column - centre.column) <= 1 &&
        Math.abs(row - centre.row) <= 1;
}

function block(size, centre) {
    let cells = 0n;
    for (let column = 0; column < size; column++) {
        for (let row = 0; row < size; row++) {
            if (inBlock(size, centre, column, row)) {
                cells |= cellBit(column, row);
            }
        }
    }
    return cells;
}

// Exactly `moves` centres that turn `play` into `target`, fewest distinct
// blocks first (a block clicked twice undoes itself, so spare moves go in
// pairs); null when there is none.
function solvingMoves(size, play, target, moves) {
    const centres = [];
    const blocks = [];
    for (let column = 0; column < size; column++) {
        for (let row = 0; row < size; row++) {
            centres.push({ column, row });
            blocks.push(block(size, { column, row }));
        }
    }
    const choose = (first, left, wanted, chosen) => {
        if (left === 0) {
            return wanted === 0n;
        }
        for (let i = first; i + left <= blocks.length; i++) {
            chosen.push(i);
            if (choose(i + 1, left - 1, wanted ^ blocks[i], chosen)) {
                return true;
            }
            chosen.pop();
        }
        return false;
    };
    for (let distinct = moves % 2; distinct <= moves; distinct += 2) {
        const chosen = [];
        if (choose(0, distinct, play ^ target, chosen)) {
            const plan = chosen.map((i) => centres[i]);
            const spare = plan.length > 0 ? plan[0] : { column: 0, row: 0 };
            while (plan.length < moves) {
                plan.push(spare, spare);
            }
            return plan;
        }
    }
    return null;
}

// Exactly `moves` centres after which the boards still differ: an answer
// with its last block changed for another (different centres flip different
// blocks).
function failingMoves(size, play, target, moves) {
    const plan = solvingMoves(size, play, target, moves);
    if (plan === null) {
        return Array.from({ length: moves }, () => ({ column: 0, row: 0 }));
    }
    const last = plan[plan.length - 1];
    plan[plan.length - 1] = last.column === 1 && last.row === 1 ? { column: 2, row: 2 } : { column: 1, row: 1 };
    return plan;
}

// The moves the level shown as `level` grants.
const moveBudget = (level) => 1 + (level % 5 >= 3 ? 1 : 0) + Math.floor(level / 50);

// The pattern numbers printed once `levels` levels are set up, up to level 99.
function patternNumbers(levels) {
    const numbers = [];
    for (let level = 0; level < levels; level++) {
        numbers.push(Math.floor(level / 5));
    }
    return numbers;
}

// The catalogue's ten targets: size and whether cell (column, row) is red.
const patterns = [
    [6, () => true],
    [4, (c, r) => c === 0 || r === 0 || c === 3 || r === 3],
    [5, (c, r) => c >= 1 && c <= 3 && r >= 1 && r <= 3 && !(c === 2 && r === 2)],
    [5, (c, r) => (c + r) % 2 === 0],
    [4, () => true],
    [6, (c) => c % 2 === 0],
    [7, (c, r) => c === 3 || r === 3],
    [7, (c, r) => c === 3 || r === 3 || c === r || c + r === 6],
    [5, (c, r) => !((c === 2 && (r === 1 || r === 3)) || (r === 2 && (c === 1 || c === 3)))],
    [8, (c, r) => [6, 8, 10].includes(Math.abs(2 * c - 7) + Math.abs(2 * r - 7))],
];

function patternCells(number) {
    const [size, red] = patterns[number % 10];
    let cells = 0n;
    for (let column = 0; column < size; column++) {
        for (let row = 0; row < size; row++) {
            if (red(column, row)) {
                cells |= cellBit(column, row);
            }
        }
    }
    return { size, cells };
}

// Where cell (column, row) of each panel begins.
const playLeft = (column) => 10 + 32 * column;
const targetLeft = (size, column) => 632 - 32 * (size - column);
const cellTop = (row) => 10 + 32 * row;

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const kBlueMiddle = [192, 192, 255];
const kRedMiddle = [255, 192, 192];

// The boards as the picture shows them: the size from where the target
// panel begins (its right edge stays put), each cell's colour from a pixel
// of its lightest ring, away from the pointer at a cell's centre.
function readBoards(picture) {
    let size = 0;
    for (let n = 8; n >= 4 && size === 0; n--) {
        const colour = pixel(picture, targetLeft(n, 0) + 24, cellTop(0) + 24);
        if (same(colour, kBlueMiddle) || same(colour, kRedMiddle)) {
            size = n;
        }
    }
    if (size === 0) {
        throw new Error('no board in the picture');
    }
    const read = (left) => {
        let cells = 0n;
        for (let column = 0; column < size; column++) {
            for (let row = 0; row < size; row++) {
                const colour = pixel(picture, left(column) + 24, cellTop(row) + 24);
                if (same(colour, kRedMiddle)) {
                    cells |= cellBit(column, row);
                } else if (!same(colour, kBlueMiddle)) {
                    throw new Error(`cell (${column}, ${row}) of a panel shows ${colour}`);
                }
            }
        }
        return cells;
    };
    return { size, play: read(playLeft), target: read((column) => targetLeft(size, column)) };
}

// The target panel as the game draws it for these cells: each cell four
// rings, lighter inwards, in a black frame shared with its neighbours.
// Returns the pixels of the panel's square that differ, at most a few.
function targetPanelDifferences(picture, size, cells) {
    const blue = [[0, 0, 255], [64, 64, 255], [128, 128, 255], [192, 192, 255]];
    const red = [[255, 0, 0], [255, 64, 64], [255, 128, 128], [255, 192, 192]];
    const left = targetLeft(size, 0);
    const expected = new Map();
    for (let column = 0; column < size; column++) {
        for (let row = 0; row < size; row++) {
            const layers = cells & cellBit(column, row) ? red : blue;
            const x0 = targetLeft(size, column);
            const y0 = cellTop(row);
            for (let dx = 0; dx <= 32; dx++) {
                for (let dy = 0; dy <= 32; dy++) {
                    const depth = Math.min(dx, dy, 32 - dx, 32 - dy);
                    const colour = depth === 0 ? [0, 0, 0] : layers[Math.min(3, Math.floor(depth / 2))];
                    // A border line two cells share is black in both.
                    expected.set(`${x0 + dx},${y0 + dy}`, colour);
                }
            }
        }
    }
    const found = [];
    for (let x = left; x <= 632; x++) {
        for (let y = 10; y <= 10 + 32 * size; y++) {
            const want = expected.get(`${x},${y}`);
            const got = pixel(picture, x, y);
            if (!same(got, want) && found.length < 5) {
                found.push({ x, y, got, want });
            }
        }
    }
    return found;
}

module.exports = {
    cellBit, block, solvingMoves, failingMoves, moveBudget, patternNumbers, patternCells, readBoards,
    targetPanelDifferences, playLeft, cellTop,
};
