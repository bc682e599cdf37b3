// SPDX-License-Identifier: MIT
// puzzle.js -- the game's rules as a player knows them, for the browser
// tests: the boards read from the picture, a solver, the moves a level
// grants, the patterns and the numbers the game prints. Every answer comes
// from the native tests' own code (tests/support/puzzle.cpp, the window
// tests' board reader), asked through the program TWINFLIP_PUZZLE names
// (tests/web/puzzle_helper.cpp), so a fault there fails both kinds of test.
// Nothing here asks the page's code.
'use strict';

const childProcess = require('node:child_process');

// A board's red cells are a BigInt, bit 8 * column + row, as the native
// tests count them; the helper writes and reads them as decimal numbers.

// Answers to questions without a picture, which never change.
const answers = new Map();

// The helper's one-line JSON answer to a question, the picture (as the
// canvas gives it) on its standard input when the question reads one.
function ask(question, picture = null) {
    const key = question.join(' ');
    if (picture === null && answers.has(key)) {
        return structuredClone(answers.get(key));
    }
    const program = process.env.TWINFLIP_PUZZLE;
    if (!program) {
        throw new Error('TWINFLIP_PUZZLE names no twinflip_web_puzzle (ctest sets it from the native build)');
    }
    let input;
    if (picture !== null) {
        const header = `P7\nWIDTH ${picture.width}\nHEIGHT ${picture.height}\nDEPTH 4\nMAXVAL 255\n` +
            'TUPLTYPE RGB_ALPHA\nENDHDR\n';
        input = Buffer.concat([Buffer.from(header), picture.data]);
    }
    const run = childProcess.spawnSync(program, question.map(String), { input, maxBuffer: 1 << 20, timeout: 60000 });
    if (run.error) {
        throw run.error;
    }
    if (run.status !== 0) {
        throw new Error(`twinflip_web_puzzle ${question.join(' ')}: ${run.stderr.toString().trim()}`);
    }
    const answer = JSON.parse(run.stdout.toString());
    if (picture === null) {
        answers.set(key, answer);
    }
    return structuredClone(answer);
}

// Exactly `moves` centres that turn `play` into `target`, fewest distinct
// blocks first; null when there is none.
const solvingMoves = (size, play, target, moves) => ask(['solve', size, play, target, moves]);

// Exactly `moves` centres after which the boards still differ.
const failingMoves = (size, play, target, moves) => ask(['fail', size, play, target, moves]);

// The moves the level shown as `level` grants.
const moveBudget = (level) => ask(['budget', level]);

// The pattern numbers printed once `levels` levels are set up, up to level 99.
const patternNumbers = (levels) => ask(['patterns', levels]);

// The target of pattern `number`: its size and red cells.
function patternCells(number) {
    const { size, cells } = ask(['pattern', number]);
    return { size, cells: BigInt(cells) };
}

// The boards as the picture shows them; throws unless every cell of both
// panels is plainly red or blue.
function readBoards(picture) {
    const { size, play, target } = ask(['boards'], picture);
    return { size, play: BigInt(play), target: BigInt(target) };
}

// The pixels of the target panel's square that differ from the panel the
// game draws for these cells, at most a few.
const targetPanelDifferences = (picture, size, cells) => ask(['panel', size, cells], picture);

// The middle of a cell of the play panel, in the picture: [x, y].
const cellMiddle = (column, row) => ask(['middle', column, row]);

module.exports = {
    solvingMoves, failingMoves, moveBudget, patternNumbers, patternCells, readBoards,
    targetPanelDifferences, cellMiddle,
};
