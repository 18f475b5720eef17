import type { ComponentChildren } from 'preact';
import { X } from '../icons';
import './Modal.css';

export interface ModalProps {
  eyebrow: string;
  title: string;
  onClose(): void;
  children: ComponentChildren;
  wide?: boolean;
}

/** A modal form: closes on the backdrop, its "X" and its own cancel button. */
export function Modal({ eyebrow, title, onClose, children, wide }: ModalProps) {
  return (
    <div
      class="modal-backdrop"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <section class={wide ? 'modal wide' : 'modal'} role="dialog" aria-modal="true" aria-label={title}>
        <header class="modal-header">
          <div>
            <span class="eyebrow">{eyebrow}</span>
            <h2>{title}</h2>
          </div>
          <button type="button" class="icon-btn" aria-label="Fechar" title="Fechar" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </header>
        {children}
      </section>
    </div>
  );
}
