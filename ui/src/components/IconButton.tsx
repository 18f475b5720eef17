import type { ComponentChildren, JSX } from 'preact';

type ButtonAttributes = Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'title' | 'aria-label' | 'children' | 'label' | 'type'>;

export interface IconButtonProps extends ButtonAttributes {
  /**
   * What the button does, in words: its accessible name and its tooltip. An icon says nothing
   * to a screen reader, so a button that shows only an icon cannot go without it.
   */
  label: string;
  /** the icon (hidden from assistive technology), or a loader in its place */
  children: ComponentChildren;
}

/** A button that shows only an icon. */
export function IconButton({ label, children, class: className = 'icon-btn', ...rest }: IconButtonProps) {
  if (label.trim() === '') throw new Error('An icon button needs a label');
  return (
    <button type="button" class={className} title={label} aria-label={label} {...rest}>
      {children}
    </button>
  );
}
