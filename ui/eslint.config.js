// Lint for the UI: ESLint's recommended rules and typescript-eslint's, checked with the types.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      // The window's services (notices, the context's actions) are closures handed around as
      // callbacks by design; the rule cannot tell them from class methods.
      '@typescript-eslint/unbound-method': 'off',
      // A feature adds its state to the window's by an interface that extends the slice's type.
      '@typescript-eslint/no-empty-object-type': ['error', { allowInterfaces: 'with-single-extends' }],
      // Rethrowing what a caught promise gave is passing on, not making up, an error.
      '@typescript-eslint/only-throw-error': ['error', { allowThrowingUnknown: true }],
    },
  },
  {
    // Stand-ins keep the async signatures they stand in for, and throw what real callers may.
    files: ['src/**/*.test.ts', 'src/**/*.test-support.ts'],
    rules: {
      '@typescript-eslint/require-await': 'off',
      '@typescript-eslint/only-throw-error': 'off',
      '@typescript-eslint/prefer-promise-reject-errors': 'off',
    },
  },
  { files: ['**/*.js'], ...tseslint.configs.disableTypeChecked },
);
