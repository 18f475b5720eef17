import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { createServer, type Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const JSX = { jsx: { runtime: 'automatic', importSource: 'preact' } } as const;

/**
 * Draws the main window's first frame into index.html (app/firstFrame.tsx), with the head script
 * that applies the stored theme before the first paint. The script is a file of its own: the
 * page's policy runs only the program's own script files, never inline code.
 */
function firstFrame(): Plugin {
  let frameHtml = '';
  let themeFile = '';
  return {
    name: 'ondalume-first-frame',
    apply: 'build',
    async buildStart() {
      const server = await createServer({
        configFile: false,
        root: fileURLToPath(new URL('.', import.meta.url)),
        logLevel: 'error',
        appType: 'custom',
        server: { middlewareMode: true, hmr: false, ws: false },
        oxc: JSX,
      });
      try {
        const frame = (await server.ssrLoadModule('/src/app/firstFrame.tsx')) as typeof import('./src/app/firstFrame');
        frameHtml = frame.firstFrameHtml();
        const source = frame.themeScript();
        themeFile = `assets/theme-${createHash('sha256').update(source).digest('hex').slice(0, 8)}.js`;
        this.emitFile({ type: 'asset', fileName: themeFile, source });
      } finally {
        await server.close();
      }
    },
    transformIndexHtml(html) {
      const app = '<div id="app"></div>';
      if (!html.includes(app)) throw new Error('index.html has no empty #app to draw the first frame into');
      return {
        html: html.replace(app, `<div id="app">${frameHtml}</div>`),
        tags: [{ tag: 'script', attrs: { src: `./${themeFile}` }, injectTo: 'head' }],
      };
    },
  };
}

export default defineConfig({
  base: './',
  oxc: JSX,
  plugins: [firstFrame()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/ondalume-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: (info) =>
          info.names.some((n) => n.endsWith('.css')) ? 'assets/ondalume-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
