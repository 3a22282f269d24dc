/*
 * The few Node built-ins that tests running under Node use (the package set
 * has no Node type package). Only what those tests call is declared.
 */
declare module 'node:fs' {
  export function readFileSync(path: string | URL, encoding: 'utf8'): string;
  export function existsSync(path: string | URL): boolean;
  export function mkdtempSync(prefix: string): string;
  export function rmSync(path: string, options?: { recursive?: boolean; force?: boolean }): void;
}

declare module 'node:os' {
  export function tmpdir(): string;
}

declare module 'node:path' {
  export function join(...parts: string[]): string;
}

declare module 'node:net' {
  interface Server {
    listen(port: number, host: string, callback: () => void): Server;
    address(): { port: number } | string | null;
    close(callback?: () => void): Server;
  }
  export function createServer(): Server;
}

declare module 'node:child_process' {
  interface ChildProcess {
    readonly pid?: number;
    readonly exitCode: number | null;
    readonly stdout: { on(event: 'data', listener: (chunk: { toString(): string }) => void): void } | null;
    readonly stderr: { on(event: 'data', listener: (chunk: { toString(): string }) => void): void } | null;
    kill(signal?: string): boolean;
    once(event: 'exit', listener: (code: number | null) => void): ChildProcess;
  }
  export function spawn(command: string, args: string[], options?: { stdio?: unknown[] }): ChildProcess;
}
