import type { ComponentChildren } from 'preact';
import { IconButton } from './IconButton';
import { X } from '../icons';
import { useDialogFocus } from './useDialogFocus';
import './Modal.css';

export interface ModalProps {
  eyebrow: string;
  title: string;
  onClose(): void;
  children: ComponentChildren;
  wide?: boolean;
}

/** A modal form: closes on the backdrop, its "X", Escape and its own cancel button. */
export function Modal({ eyebrow, title, onClose, children, wide }: ModalProps) {
  const dialog = useDialogFocus<HTMLElement>(onClose);
  return (
    <div
      class="modal-backdrop"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <section ref={dialog} class={wide ? 'modal wide' : 'modal'} role="dialog" aria-modal="true" aria-label={title} tabIndex={-1}>
        <header class="modal-header">
          <div>
            <span class="eyebrow">{eyebrow}</span>
            <h2>{title}</h2>
          </div>
          <IconButton label="Fechar" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </IconButton>
        </header>
        {children}
      </section>
    </div>
  );
}
